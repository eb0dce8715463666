/*
 * Answers profile and status questions about users and records what clients report about them.
 * Profile visibility rests on sharing at least one workspace; the membership filter and the
 * per-workspace status each read a single table. Writes touch only the users row: a time zone is
 * stored only when it passes a character check, and last-seen only ever moves forward.
 */
#include "store/profiles.hpp"

#include <algorithm>

namespace corvane::store {

using nlohmann::json;

std::optional<Profile> visibleProfile(db::Connection& conn, const std::string& viewerId,
                                      const std::string& userId) {
  // ?1 is the viewer and ?2 the user asked about; numbered parameters let both appear twice. The
  // EXISTS self-join finds any workspace holding both people, and a user always sees their own
  // profile, even with no workspace at all.
  auto st = conn.prepare(R"sql(
    SELECT u.id, u.first_name, u.last_name, u.email, u.created_at, u.timezone, u.last_seen_at
    FROM users u
    WHERE u.id = ?2 AND (u.id = ?1 OR EXISTS (
      SELECT 1 FROM org_members mine JOIN org_members theirs ON theirs.org_id = mine.org_id
      WHERE mine.user_id = ?1 AND theirs.user_id = ?2))
  )sql");
  st.bindAll(viewerId, userId);
  if (!st.step()) return std::nullopt;
  return Profile{st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4), st.optionalText(5),
                 st.optionalInteger(6)};
}

json workspaceStatus(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  auto st = conn.prepare(
      "SELECT status_text, status_emoji, pause_notifications FROM workspace_statuses "
      "WHERE org_id = ? AND user_id = ?");
  st.bindAll(orgId, userId);
  if (!st.step()) return nullptr;
  // NULL status columns become JSON null rather than empty strings.
  auto text = [&](int col) { return st.isNull(col) ? json(nullptr) : json(st.text(col)); };
  return {{"statusText", text(0)}, {"statusEmoji", text(1)}, {"pauseNotifications", st.integer(2) != 0}};
}

std::vector<std::string> membersAmong(db::Connection& conn, const std::string& orgId,
                                      const std::vector<std::string>& userIds) {
  std::vector<std::string> members;
  // One prepared statement is reset and rebound for each id. Ids given twice come back twice if
  // they are members.
  auto st = conn.prepare("SELECT 1 FROM org_members WHERE org_id = ? AND user_id = ?");
  for (const auto& id : userIds) {
    st.reset();
    st.bindAll(orgId, id);
    if (st.step()) members.push_back(id);
  }
  return members;
}

namespace {
bool looksLikeTimeZone(const std::string& tz) {
  // Only a shape check: at most 64 letters, digits and / _ - +, so "America/New_York" and
  // "Etc/GMT+5" pass. Whether the name exists is not checked.
  if (tz.empty() || tz.size() > 64) return false;
  return std::all_of(tz.begin(), tz.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '_' || c == '-' || c == '+';
  });
}
}  // namespace

void rememberTimezone(db::Connection& conn, const std::string& userId, const std::string& timezone) {
  if (!looksLikeTimeZone(timezone)) return;
  conn.prepare("UPDATE users SET timezone = ? WHERE id = ?").bindAll(timezone, userId).run();
}

void rememberLastSeen(db::Connection& conn, const std::string& userId, std::int64_t ms) {
  // A missing value counts as 0, so the first report is always stored. Example: stored 5000 and ms
  // 4000 leave 5000 in place.
  conn.prepare("UPDATE users SET last_seen_at = MAX(COALESCE(last_seen_at, 0), ?) WHERE id = ?")
      .bindAll(ms, userId)
      .run();
}

}  // namespace corvane::store
