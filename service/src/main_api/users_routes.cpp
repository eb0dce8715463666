#include <algorithm>

#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "realtime/publish.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

json optionalText(const db::Statement& st, int col) {
  return st.isNull(col) ? json(nullptr) : json(st.text(col));
}

// The status `userId` shows in `orgId`, or null; only asked for the caller's
// own workspace.
json workspaceStatus(db::Connection& conn, const std::string& orgId, const std::string& userId) {
  auto st = conn.prepare(
      "SELECT status_text, status_emoji, pause_notifications FROM workspace_statuses "
      "WHERE org_id = ? AND user_id = ?");
  st.bindAll(orgId, userId);
  if (!st.step()) return nullptr;
  return {{"statusText", optionalText(st, 0)},
          {"statusEmoji", optionalText(st, 1)},
          {"pauseNotifications", st.integer(2) != 0}};
}

Response profile(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& userId = ctx.param("userId");
  json user;
  std::optional<std::int64_t> storedLastSeen;
  {
    auto conn = s.db.lock();
    // Profiles are visible to people who share a workspace with the user, and
    // to the user. Anyone else gets the same answer as for an unknown id.
    auto st = conn->prepare(R"sql(
      SELECT u.id, u.first_name, u.last_name, u.email, u.created_at, u.timezone, u.last_seen_at
      FROM users u
      WHERE u.id = ?2 AND (u.id = ?1 OR EXISTS (
        SELECT 1 FROM org_members mine JOIN org_members theirs ON theirs.org_id = mine.org_id
        WHERE mine.user_id = ?1 AND theirs.user_id = ?2))
    )sql");
    st.bindAll(caller.userId, userId);
    if (!st.step()) throw HttpError(404, "User not found");
    std::string first = st.text(1);
    std::string last = st.text(2);
    std::string full = first.empty() ? last : (last.empty() ? first : first + " " + last);
    user = {{"id", st.text(0)},
            {"firstName", first},
            {"lastName", last},
            {"fullName", full.empty() ? json(nullptr) : json(full)},
            {"email", st.text(3)},
            {"createdAt", util::isoFromMillis(st.integer(4))},
            {"timezone", optionalText(st, 5)},
            {"workspaceStatus", nullptr}};
    storedLastSeen = st.optionalInteger(6);
    auto member = conn->prepare("SELECT 1 FROM org_members WHERE org_id = ? AND user_id = ?");
    if (caller.orgId && member.bindAll(*caller.orgId, caller.userId).step()) {
      user["workspaceStatus"] = workspaceStatus(*conn, *caller.orgId, userId);
    }
  }
  // A live socket knows better than the last stored activity.
  auto live = realtime::presenceOf(s, {userId}).at(0).lastSeenAt;
  auto lastSeen = std::max(storedLastSeen.value_or(0), live.value_or(0));
  user["lastSeenAt"] = lastSeen > 0 ? json(lastSeen) : json(nullptr);
  return Response::json(200, {{"user", user}});
}

}  // namespace

void registerUserRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/users/{userId}", [&s](RequestContext& ctx) { return profile(ctx, s); });
}

}  // namespace corvane::main_api
