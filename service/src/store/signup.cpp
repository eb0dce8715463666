/*
 * Writes and reads the rows behind sign-up, workspace setup, invitee-side invitations and account
 * recovery, each as one or two prepared SQL statements on the caller's connection. createWorkspace
 * inserts the organization as "ready" or "pending" together with its owner, and adds the default
 * channels only when ready. completePendingWorkspaces later finishes pending organizations a
 * member belongs to. The invitation, recovery and reset-code writes put their condition in the SQL
 * and report through conn.changes(), so of two racing callers only the one whose write took effect
 * gets true.
 */
#include "store/signup.hpp"

#include "store/assistant.hpp"
#include "util/ids.hpp"

namespace corvane::store {

namespace {

// Prefixed with "i." so the list stays unambiguous in activeInvitationsTo, which joins
// organizations, a table that also has id, created_by and created_at.
constexpr const char* kAliasedInvitationColumns =
    "i.id, i.org_id, i.email, i.role, i.invited_by, i.created_at, i.expires_at, i.status";

// Makes a public, non-DM channel and enrolls everyone who is an org member at this moment; people
// who join the organization later are not added here.
void insertChannel(db::Connection& conn, const std::string& orgId, const std::string& name,
                   const std::string& description, const std::string& createdBy, std::int64_t at) {
  auto id = util::newId();
  conn.prepare(
          "INSERT INTO channels (id, org_id, name, description, is_public, is_dm, created_by, created_at) "
          "VALUES (?, ?, ?, ?, 1, 0, ?, ?)")
      .bindAll(id, orgId, name, description, createdBy, at)
      .run();
  // INSERT ... SELECT copies every current org_members row of the organization; on a fresh
  // workspace that is only the owner.
  conn.prepare(
          "INSERT INTO channel_members (channel_id, user_id, joined_at) "
          "SELECT ?, user_id, ? FROM org_members WHERE org_id = ?")
      .bindAll(id, at, orgId)
      .run();
}

// The assistant conversation is stamped one millisecond after "general", so the two creation times
// never tie.
void insertDefaultChannels(db::Connection& conn, const std::string& orgId, const std::string& createdBy,
                           std::int64_t now) {
  insertChannel(conn, orgId, "general", "Company-wide announcements and chat", createdBy, now);
  ensureAssistantConversation(conn, orgId, createdBy, now + 1);
}

}  // namespace

// step() is true as soon as one row exists, so any organization holding the slug counts, whatever
// its setup state.
bool slugTaken(db::Connection& conn, const std::string& slug) {
  auto st = conn.prepare("SELECT 1 FROM organizations WHERE slug = ?");
  st.bindAll(slug);
  return st.step();
}

// The owner's membership row is written before insertDefaultChannels, so that insertChannel's
// member copy enrolls the owner in "general". Swapping the two steps would leave the channel with
// no members.
void createWorkspace(db::Connection& conn, const NewWorkspace& w) {
  conn.prepare(
          "INSERT INTO organizations (id, name, plan, setup_state, created_by, created_at, slug, team_size) "
          "VALUES (?, ?, NULL, ?, ?, ?, ?, ?)")
      .bindAll(w.orgId, w.name, std::string(w.completeSetup ? "ready" : "pending"), w.ownerId, w.now, w.slug,
               w.teamSize)
      .run();
  conn.prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'owner', ?)")
      .bindAll(w.orgId, w.ownerId, w.now)
      .run();
  if (w.completeSetup) insertDefaultChannels(conn, w.orgId, w.ownerId, w.now);
}

// Pending organizations are read in full first, and only then are channels inserted and states
// updated, so no write happens while the SELECT is still stepping. The return value is how many
// were found pending, not how many UPDATE rows changed.
int completePendingWorkspaces(db::Connection& conn, const std::string& userId, std::int64_t now) {
  std::vector<std::pair<std::string, std::string>> pending;  // org, creator
  {
    // COALESCE falls back to the calling user as creator when created_by is NULL.
    auto st = conn.prepare(
        "SELECT o.id, COALESCE(o.created_by, ?) FROM organizations o JOIN org_members m ON m.org_id = o.id "
        "WHERE m.user_id = ? AND o.setup_state = 'pending'");
    st.bindAll(userId, userId);
    while (st.step()) pending.emplace_back(st.text(0), st.text(1));
  }
  for (const auto& [orgId, creator] : pending) {
    // When "general" already exists, the defaults are not inserted again, and the state is still
    // flipped to ready.
    auto has = conn.prepare("SELECT 1 FROM channels WHERE org_id = ? AND name = 'general' AND is_dm = 0");
    has.bindAll(orgId);
    if (!has.step()) insertDefaultChannels(conn, orgId, creator, now);
    // The "AND setup_state = 'pending'" condition leaves an organization that is already ready
    // untouched.
    conn.prepare("UPDATE organizations SET setup_state = 'ready' WHERE id = ? AND setup_state = 'pending'")
        .bindAll(orgId)
        .run();
  }
  return static_cast<int>(pending.size());
}

void saveSignupAnswers(db::Connection& conn, const std::string& userId, const SignupAnswers& a) {
  conn.prepare(
          "INSERT OR REPLACE INTO signup_answers (user_id, team_size, primary_use_case, role_in_company, "
          "referral_source) VALUES (?, ?, ?, ?, ?)")
      .bindAll(userId, a.teamSize, a.primaryUseCase, a.roleInCompany, a.referralSource)
      .run();
}

// nullopt both for an unknown invitation and for one whose accepted_at is NULL.
std::optional<std::int64_t> invitationAcceptedAt(db::Connection& conn, const std::string& invitationId) {
  auto st = conn.prepare("SELECT accepted_at FROM invitations WHERE id = ?");
  st.bindAll(invitationId);
  if (!st.step()) return std::nullopt;
  return st.optionalInteger(0);
}

std::optional<Invitation> newestPendingInvitation(db::Connection& conn, const std::string& orgId,
                                                  const std::string& email, std::int64_t now) {
  auto st = conn.prepare(std::string("SELECT ") + kAliasedInvitationColumns +
                         " FROM invitations i WHERE i.org_id = ? AND i.email = ? AND i.status = 'pending' "
                         "AND i.expires_at > ? ORDER BY i.created_at DESC, i.id DESC LIMIT 1");
  st.bindAll(orgId, email, now);
  if (!st.step()) return std::nullopt;
  return readInvitation(st);
}

std::vector<Invitation> activeInvitationsTo(db::Connection& conn, const std::string& email, std::int64_t now) {
  auto st = conn.prepare(std::string("SELECT ") + kAliasedInvitationColumns +
                         " FROM invitations i JOIN organizations o ON o.id = i.org_id "
                         "WHERE i.email = ? AND i.status = 'pending' AND i.expires_at > ? "
                         "AND o.setup_state = 'ready' ORDER BY i.created_at, i.id");
  st.bindAll(email, now);
  std::vector<Invitation> out;
  while (st.step()) out.push_back(readInvitation(st));
  return out;
}

bool markInvitationAccepted(db::Connection& conn, const std::string& invitationId, std::int64_t now) {
  conn.prepare("UPDATE invitations SET status = 'accepted', accepted_at = ? WHERE id = ? AND status = 'pending'")
      .bindAll(now, invitationId)
      .run();
  return conn.changes() > 0;
}

// A first request for an email inserts and returns true. Later requests update only when the last
// send is at least gapMillis old. Example: gap 60000, last 1000. At now 50000 the threshold is
// -10000, so no row changes and the result is false. At now 61000 the threshold is 1000, so the
// row updates and the result is true.
bool claimInvitationRecovery(db::Connection& conn, const std::string& email, std::int64_t now,
                             std::int64_t gapMillis) {
  conn.prepare(
          "INSERT INTO invitation_recoveries (email, last_sent_at) VALUES (?, ?) "
          "ON CONFLICT(email) DO UPDATE SET last_sent_at = excluded.last_sent_at "
          "WHERE invitation_recoveries.last_sent_at <= ?")
      .bindAll(email, now, now - gapMillis)
      .run();
  return conn.changes() > 0;
}

// nullopt both for an unknown user and for a NULL column.
std::optional<std::int64_t> sessionsValidAfter(db::Connection& conn, const std::string& userId) {
  auto st = conn.prepare("SELECT sessions_valid_after FROM users WHERE id = ?");
  st.bindAll(userId);
  if (!st.step()) return std::nullopt;
  return st.optionalInteger(0);
}

void setSessionsValidAfter(db::Connection& conn, const std::string& userId, std::int64_t seconds) {
  conn.prepare("UPDATE users SET sessions_valid_after = ? WHERE id = ?").bindAll(seconds, userId).run();
}

// OR REPLACE also resets failed_attempts to 0 for the new code.
void putResetCode(db::Connection& conn, const std::string& userId, const std::string& codeHash,
                  std::int64_t expiresAt) {
  conn.prepare(
          "INSERT OR REPLACE INTO password_reset_codes (user_id, code_hash, expires_at, failed_attempts) "
          "VALUES (?, ?, ?, 0)")
      .bindAll(userId, codeHash, expiresAt)
      .run();
}

std::optional<ResetCode> findResetCode(db::Connection& conn, const std::string& userId) {
  auto st = conn.prepare("SELECT code_hash, expires_at, failed_attempts FROM password_reset_codes WHERE user_id = ?");
  st.bindAll(userId);
  if (!st.step()) return std::nullopt;
  return ResetCode{st.text(0), st.integer(1), static_cast<int>(st.integer(2))};
}

// Counts first, then deletes at the limit. With limit 5, the fifth failure brings the count to 5
// and removes the code. A limit of 1 or less removes it on the first failure. Without a code for
// the user, neither statement changes anything.
void recordFailedResetAttempt(db::Connection& conn, const std::string& userId, int limit) {
  conn.prepare("UPDATE password_reset_codes SET failed_attempts = failed_attempts + 1 WHERE user_id = ?")
      .bindAll(userId)
      .run();
  conn.prepare("DELETE FROM password_reset_codes WHERE user_id = ? AND failed_attempts >= ?")
      .bindAll(userId, static_cast<std::int64_t>(limit))
      .run();
}

// Matching on the hash as well means a code that was replaced in the meantime is not deleted by
// the old one.
bool consumeResetCode(db::Connection& conn, const std::string& userId, const std::string& codeHash) {
  conn.prepare("DELETE FROM password_reset_codes WHERE user_id = ? AND code_hash = ?").bindAll(userId, codeHash).run();
  return conn.changes() > 0;
}

}  // namespace corvane::store
