#pragma once

#include <string>

#include "app/services.hpp"
#include "http/faults.hpp"
#include "http/router.hpp"

namespace corvane::app {

// POST/DELETE "/__test/faults"; registered only with --fault-injection.
void registerTestRoutes(http::Router& router, http::FaultInjector& faults);

// GET "/__test/mail?to=" (the outbox, newest first) and POST
// "/__test/fixtures/org" (an organization with given members, so destructive
// tests leave the demo workspaces alone); registered only with --fault-injection.
void registerTestFixtureRoutes(http::Router& router, Services& services, const std::string& password);

}  // namespace corvane::app
