/*
 * Stores organization invitations. createInvitation marks any pending invitation for the same
 * organization and address as replaced, then stores the new token only as a SHA-256 hash and a
 * sealed copy, returning the clear token once. Lookups select a fixed column list that
 * readInvitation maps by position. pendingInvitationsFor unseals tokens so the invitee can see
 * their links, and sealLegacyInvitationTokens converts rows that still hold clear tokens.
 * invitationJson derives expiry fields from a caller-supplied now.
 */
#include "store/invitations.hpp"

#include "util/ids.hpp"

namespace corvane::store {

namespace {

constexpr std::int64_t kMillisPerDay = 24LL * 3600 * 1000;
// The column order must match the positions readInvitation reads.
constexpr const char* kInvitationColumns = "id, org_id, email, role, invited_by, created_at, expires_at, status";


}  // namespace

Invitation readInvitation(const db::Statement& st) {
  // invited_by may be null, so it is read as optional.
  return Invitation{st.text(0),    st.text(1),    st.text(2),    st.text(3),
                    st.optionalText(4), st.integer(5), st.integer(6), st.text(7)};
}

CreatedInvitation createInvitation(db::Connection& conn, const InvitationSealer& sealer, const std::string& orgId,
                                   const std::string& email, const std::optional<std::string>& invitedBy,
                                   std::int64_t now, const std::string& role) {
  auto replace = conn.prepare(
      "UPDATE invitations SET status = 'replaced' WHERE org_id = ? AND email = ? AND status = 'pending'");
  replace.bindAll(orgId, email).run();
  // changes() must be read before the INSERT, which would overwrite the count. replacedEarlier is
  // true when at least one pending row was updated.
  bool replaced = conn.changes() > 0;

  // Only the hash and the sealed copy reach the table. The clear token leaves this function only
  // in the result.
  auto token = util::randomToken(32);
  // The invitation expires kInvitationLifetimeMillis after now, which is seven days in
  // milliseconds.
  Invitation inv{util::newId(), orgId, email, role, invitedBy, now, now + kInvitationLifetimeMillis, "pending"};
  conn.prepare(
          "INSERT INTO invitations (id, token_hash, token_sealed, org_id, email, role, invited_by, created_at, "
          "expires_at, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending')")
      .bindAll(inv.id, hashInvitationToken(token), sealer.seal(token), orgId, email, role, invitedBy, now,
               inv.expiresAt)
      .run();
  return CreatedInvitation{std::move(inv), std::move(token), replaced};
}

std::vector<Invitation> invitationsOfOrg(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string("SELECT ") + kInvitationColumns +
                         " FROM invitations WHERE org_id = ? ORDER BY created_at DESC, id");
  st.bindAll(orgId);
  std::vector<Invitation> out;
  while (st.step()) out.push_back(readInvitation(st));
  return out;
}

std::optional<Invitation> findInvitation(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(std::string("SELECT ") + kInvitationColumns + " FROM invitations WHERE id = ?");
  st.bindAll(id);
  if (!st.step()) return std::nullopt;
  return readInvitation(st);
}

std::optional<Invitation> findInvitationByToken(db::Connection& conn, const std::string& token) {
  // Rows without a sealed token have not been migrated yet and are never matched by hash.
  auto st = conn.prepare(std::string("SELECT ") + kInvitationColumns +
                         " FROM invitations WHERE token_hash = ? AND token_sealed IS NOT NULL");
  st.bindAll(hashInvitationToken(token));
  if (!st.step()) return std::nullopt;
  return readInvitation(st);
}

std::optional<std::string> invitationToken(db::Connection& conn, const InvitationSealer& sealer,
                                           const std::string& id) {
  auto st = conn.prepare("SELECT token_sealed FROM invitations WHERE id = ?");
  st.bindAll(id);
  // A missing sealed value gives none. So does text sealed under another key, since open rejects
  // it.
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return sealer.open(st.text(0));
}

void setInvitationStatus(db::Connection& conn, const std::string& id, const std::string& status) {
  conn.prepare("UPDATE invitations SET status = ? WHERE id = ?").bindAll(status, id).run();
}

std::vector<PendingInvitation> pendingInvitationsFor(db::Connection& conn, const InvitationSealer& sealer,
                                                     const std::string& email, const std::string& userId,
                                                     std::int64_t now) {
  auto st = conn.prepare(
      "SELECT i.token_sealed, o.name, TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), "
      "       i.expires_at "
      "FROM invitations i JOIN organizations o ON o.id = i.org_id "
      "LEFT JOIN users u ON u.id = i.invited_by "
      "WHERE i.email = ? AND i.status = 'pending' AND i.expires_at > ? AND i.token_sealed IS NOT NULL "
      "  AND NOT EXISTS (SELECT 1 FROM org_members m WHERE m.org_id = i.org_id AND m.user_id = ?) "
      "ORDER BY i.created_at, i.id");
  st.bindAll(email, now, userId);
  std::vector<PendingInvitation> out;
  while (st.step()) {
    auto token = sealer.open(st.text(0));
    if (!token) continue;  // sealed under another key: the link cannot be shown
    out.push_back(PendingInvitation{*token, st.text(1), st.text(2), st.integer(3)});
  }
  return out;
}

void sealLegacyInvitationTokens(db::Connection& conn, const InvitationSealer& sealer) {
  // All legacy rows are collected, and the SELECT is released at the end of the block, before any
  // UPDATE runs. In these rows token_hash still holds the clear token.
  std::vector<std::pair<std::string, std::string>> legacy;
  {
    auto st = conn.prepare("SELECT id, token_hash FROM invitations WHERE token_sealed IS NULL");
    while (st.step()) legacy.emplace_back(st.text(0), st.text(1));
  }
  if (legacy.empty()) return;
  // All updates run in one transaction that is committed after the last row. Rows that get a
  // sealed value no longer match the SELECT, so a second run finds nothing.
  db::Transaction tx(conn);
  for (const auto& [id, token] : legacy) {
    conn.prepare("UPDATE invitations SET token_hash = ?, token_sealed = ? WHERE id = ?")
        .bindAll(hashInvitationToken(token), sealer.seal(token), id)
        .run();
  }
  tx.commit();
}

nlohmann::json invitationJson(const Invitation& inv, std::int64_t now) {
  auto left = inv.expiresAt - now;
  // Rounds up to whole days: 36 hours left gives (36h + 24h − 1ms) / 24h = 2. No time left, or a
  // past expiry, gives 0.
  std::int64_t days = left > 0 ? (left + kMillisPerDay - 1) / kMillisPerDay : 0;
  return {{"id", inv.id},
          {"invitee_email", inv.email},
          {"role", inv.role},
          {"status", inv.status},
          {"isExpired", inv.expiresAt <= now},
          {"remainingDays", days},
          {"created_at", util::isoFromMillis(inv.createdAt)},
          {"expires_at", util::isoFromMillis(inv.expiresAt)}};
}

}  // namespace corvane::store
