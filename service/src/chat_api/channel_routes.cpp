#include "auth/bearer.hpp"
#include "chat_api/routes.hpp"
#include "store/channels.hpp"

namespace corvane::chat_api {

using http::RequestContext;
using http::Response;

namespace {

Response listChannels(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  auto conn = s.db.lock();
  return Response::json(200, {{"channels", store::visibleChannels(*conn, orgId, caller.userId)}});
}

}  // namespace

void registerChannelRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels", [&s](RequestContext& ctx) { return listChannels(ctx, s); });
}

}  // namespace corvane::chat_api
