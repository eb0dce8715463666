/*
 * Reads and changes organization memberships in org_members. Reads go through one shared SELECT
 * joined with users, and readMember maps its six columns by position. removeMember deletes across
 * three tables and is meant to run inside a caller's transaction.
 */
#include "store/memberships.hpp"

namespace corvane::store {

namespace {
// The trailing space lets callers append a WHERE clause directly.
constexpr const char* kSelect =
    "SELECT u.id, u.email, u.first_name, u.last_name, m.role, m.joined_at "
    "FROM org_members m JOIN users u ON u.id = m.user_id ";

Member readMember(const db::Statement& st) {
  return Member{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5)};
}
}  // namespace

std::vector<Member> membersOf(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string(kSelect) +
                         "WHERE m.org_id = ? ORDER BY m.joined_at, u.last_name, u.first_name, u.id");
  st.bindAll(orgId);
  std::vector<Member> out;
  while (st.step()) out.push_back(readMember(st));
  return out;
}

std::optional<Member> findMember(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  auto st = conn.prepare(std::string(kSelect) + "WHERE m.org_id = ? AND m.user_id = ?");
  st.bindAll(orgId, userId);
  if (!st.step()) return std::nullopt;
  return readMember(st);
}

std::vector<std::string> managersOf(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string(kSelect) +
                         "WHERE m.org_id = ? AND m.role IN ('owner', 'admin') ORDER BY m.joined_at");
  st.bindAll(orgId);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.text(1));
  return out;
}

int ownerCount(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare("SELECT COUNT(*) FROM org_members WHERE org_id = ? AND role = 'owner'");
  st.bindAll(orgId);
  // COUNT(*) always yields one row, so the result of step is not checked.
  st.step();
  return static_cast<int>(st.integer(0));
}

void addMember(db::Connection& conn, const std::string& orgId, const std::string& userId, const std::string& role,
               std::int64_t now) {
  conn.prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, ?, ?)")
      .bindAll(orgId, userId, role, now)
      .run();
}

void setMemberRole(db::Connection& conn, const std::string& orgId, const std::string& userId,
                   const std::string& role) {
  conn.prepare("UPDATE org_members SET role = ? WHERE org_id = ? AND user_id = ?").bindAll(role, orgId, userId).run();
}

void removeMember(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  conn.prepare("DELETE FROM org_members WHERE org_id = ? AND user_id = ?").bindAll(orgId, userId).run();
  // Removes the user from every channel of this org whose is_public is 0. Public channel
  // memberships are kept.
  conn.prepare(
          "DELETE FROM channel_members WHERE user_id = ? AND channel_id IN "
          "(SELECT id FROM channels WHERE org_id = ? AND is_public = 0)")
      .bindAll(userId, orgId)
      .run();
  conn.prepare("DELETE FROM workspace_statuses WHERE org_id = ? AND user_id = ?").bindAll(orgId, userId).run();
}

std::optional<std::string> firstReadyOrgOf(db::Connection& conn, const std::string& userId,
                                           const std::string& excluding) {
  // Only organizations whose setup_state is 'ready' qualify. Ties on join time fall back to
  // organization creation time, then id.
  auto st = conn.prepare(
      "SELECT o.id FROM org_members m JOIN organizations o ON o.id = m.org_id "
      "WHERE m.user_id = ? AND o.id <> ? AND o.setup_state = 'ready' "
      "ORDER BY m.joined_at, o.created_at, o.id LIMIT 1");
  st.bindAll(userId, excluding);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

}  // namespace corvane::store
