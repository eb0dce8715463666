#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace corvane::chat_api {

// Everything under "/chat" (the realtime socket at "/chat/ws" is registered
// with the upgrade registry, not here).
void registerRoutes(http::Router& router, app::Services& services);

void registerChannelRoutes(http::Router::Scope& scope, app::Services& services);
void registerMessageRoutes(http::Router::Scope& scope, app::Services& services);
void registerPresenceRoutes(http::Router::Scope& scope, app::Services& services);
void registerActivityRoutes(http::Router::Scope& scope, app::Services& services);
// Message operations: edits and deletions, reactions, threads, pins,
// bookmarks and poll votes.
void registerMessageEditRoutes(http::Router::Scope& scope, app::Services& services);
void registerReactionRoutes(http::Router::Scope& scope, app::Services& services);
void registerThreadRoutes(http::Router::Scope& scope, app::Services& services);
void registerPinRoutes(http::Router::Scope& scope, app::Services& services);
void registerBookmarkRoutes(http::Router::Scope& scope, app::Services& services);
void registerPollRoutes(http::Router::Scope& scope, app::Services& services);
void registerTaskBoardRoutes(http::Router::Scope& scope, app::Services& services);
void registerTaskCardRoutes(http::Router::Scope& scope, app::Services& services);
void registerTaskDetailsRoutes(http::Router::Scope& scope, app::Services& services);
void registerCallRoutes(http::Router::Scope& scope, app::Services& services);
// App integrations: catalog, connections, consent round trips, routes and the
// providers' webhooks.
void registerAppRoutes(http::Router::Scope& scope, app::Services& services);
void registerAppRouteEditRoutes(http::Router::Scope& scope, app::Services& services);
// Full-text search over what the caller may read.
void registerSearchRoutes(http::Router::Scope& scope, app::Services& services);

}  // namespace corvane::chat_api
