#include "auth/bearer.hpp"
#include "main_api/routes.hpp"
#include "store/invitations.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::int64_t kMillisPerDay = 24LL * 3600 * 1000;

Response pending(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  auto user = store::findUserById(*conn, caller.userId);
  if (!user) throw HttpError(401, "Invalid or expired token");
  auto now = util::nowMillis();
  json list = json::array();
  // Invitations to organizations the user already belongs to are not offered.
  for (const auto& inv : store::pendingInvitationsFor(*conn, s.invitations, user->email, user->id, now)) {
    auto left = inv.expiresAt - now;
    list.push_back({{"token", inv.token},
                    {"organizationName", inv.organizationName},
                    {"inviterName", inv.inviterName},
                    {"expiresInDays", (left + kMillisPerDay - 1) / kMillisPerDay}});
  }
  return Response::json(200, {{"invitations", list}});
}

}  // namespace

void registerInvitationRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/invitations/pending", [&s](RequestContext& ctx) { return pending(ctx, s); });
}

}  // namespace corvane::main_api
