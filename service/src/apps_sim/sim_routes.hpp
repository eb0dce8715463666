#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

// The outside applications played locally, under "/sim/{segment}": each
// provider's consent page (account field, "Authorize", "Cancel"), which sends
// the browser back to the interface the way the real provider would, and an
// event console whose deliveries are signed with the connection's webhook
// secret and handed to the chat API's webhook.
namespace corvane::apps_sim {

void registerRoutes(http::Router& router, app::Services& services);

}  // namespace corvane::apps_sim
