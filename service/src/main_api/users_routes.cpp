/*
 * Serves GET /users/{userId} and registers the account routes on the same scope. The profile comes
 * from the store as the caller may see it. A workspace status is added only for a current member
 * of the caller's org, and the stored last-seen time is merged with live presence from the
 * realtime layer.
 */
#include <algorithm>

#include "auth/bearer.hpp"
#include "main_api/account_routes.hpp"
#include "main_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/orgs.hpp"
#include "store/profiles.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// `visibleProfile` answers none both for unknown users and for ones the caller may not see, so
// both get the same 404.
Response profile(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& userId = ctx.param("userId");
  json user;
  std::optional<std::int64_t> storedLastSeen;
  {
    auto conn = s.db.lock();
    auto found = store::visibleProfile(*conn, caller.userId, userId);
    if (!found) throw HttpError(404, "User not found");
    const auto& first = found->firstName;
    const auto& last = found->lastName;
    // Joins with one space only when both parts are present. Example: "Ada" and "" give "Ada", and
    // two empty names give a null `fullName`.
    std::string full = first.empty() ? last : (last.empty() ? first : first + " " + last);
    user = {{"id", found->id},
            {"firstName", first},
            {"lastName", last},
            {"fullName", full.empty() ? json(nullptr) : json(full)},
            {"email", found->email},
            {"createdAt", util::isoFromMillis(found->createdAt)},
            {"timezone", found->timezone ? json(*found->timezone) : json(nullptr)},
            {"workspaceStatus", nullptr}};
    storedLastSeen = found->lastSeenAt;
    // Statuses are per workspace: only the caller's own, while still a member.
    if (caller.orgId && store::memberRole(*conn, *caller.orgId, caller.userId)) {
      user["workspaceStatus"] = store::workspaceStatus(*conn, *caller.orgId, userId);
    }
  }
  // A live socket knows better than the last stored activity.
  auto live = realtime::presenceOf(s, {userId}).at(0).lastSeenAt;
  // A missing time counts as 0 and the later time wins. Example: stored 1000 and live 2000 give
  // 2000, and when both are missing the field is null.
  auto lastSeen = std::max(storedLastSeen.value_or(0), live.value_or(0));
  user["lastSeenAt"] = lastSeen > 0 ? json(lastSeen) : json(nullptr);
  return Response::json(200, {{"user", user}});
}

}  // namespace

void registerUserRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/users/{userId}", [&s](RequestContext& ctx) { return profile(ctx, s); });
  registerAccountRoutes(scope, s);
}

}  // namespace corvane::main_api
