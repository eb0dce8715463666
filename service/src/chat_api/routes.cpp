/*
 * Mounts every chat route group under the "/chat" prefix by passing one shared scope to each
 * group's register function in turn.
 */
#include "chat_api/routes.hpp"

namespace corvane::chat_api {

void registerRoutes(http::Router& router, app::Services& services) {
  // Each group adds its paths under this scope, so "/pins" is served as "/chat/pins".
  http::Router::Scope scope(router, "/chat");
  registerChannelRoutes(scope, services);
  registerMessageRoutes(scope, services);
  registerPresenceRoutes(scope, services);
  registerActivityRoutes(scope, services);
  registerMessageEditRoutes(scope, services);
  registerReactionRoutes(scope, services);
  registerThreadRoutes(scope, services);
  registerPinRoutes(scope, services);
  registerBookmarkRoutes(scope, services);
  registerPollRoutes(scope, services);
  registerTaskBoardRoutes(scope, services);
  registerTaskCardRoutes(scope, services);
  registerTaskDetailsRoutes(scope, services);
  registerCallRoutes(scope, services);
  registerAppRoutes(scope, services);
  registerAppRouteEditRoutes(scope, services);
  registerSearchRoutes(scope, services);
}

}  // namespace corvane::chat_api
