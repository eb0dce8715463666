#pragma once

#include "http/faults.hpp"
#include "http/router.hpp"

namespace corvane::app {

// POST/DELETE "/__test/faults"; registered only with --fault-injection.
void registerTestRoutes(http::Router& router, http::FaultInjector& faults);

}  // namespace corvane::app
