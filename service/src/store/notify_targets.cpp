/*
 * Looks up what notifications show: a channel's name, a person's display name, and which users in
 * a workspace have paused notifications.
 */
#include "store/notify_targets.hpp"

namespace corvane::store {

std::optional<std::string> channelNameOf(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT name FROM channels WHERE id = ?");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::string fullNameOf(db::Connection& conn, const std::string& userId) {
  // `trim` removes the extra space when one name part is empty. If both are empty the result is
  // '', and the email is used instead.
  auto st = conn.prepare(
      "SELECT trim(first_name || ' ' || last_name), email FROM users WHERE id = ?");
  st.bindAll(userId);
  // An unknown user is shown as "Someone" rather than being an error.
  if (!st.step()) return "Someone";
  auto name = st.text(0);
  return name.empty() ? st.text(1) : name;
}

std::vector<std::string> pausedAmong(db::Connection& conn, const std::string& orgId,
                                     const std::vector<std::string>& userIds) {
  auto st = conn.prepare(
      "SELECT 1 FROM workspace_statuses WHERE org_id = ? AND user_id = ? AND pause_notifications <> 0");
  std::vector<std::string> paused;
  for (const auto& id : userIds) {
    // One statement is reused, so it is reset before each user is bound.
    st.reset();
    st.bindAll(orgId, id);
    if (st.step()) paused.push_back(id);
  }
  return paused;
}

}  // namespace corvane::store
