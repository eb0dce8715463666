/*
 * Registers the fault endpoints on the shared FaultInjector: POST parses a JSON rule and adds it,
 * DELETE clears all of them.
 */
#include "app/test_routes.hpp"

namespace corvane::app {

void registerTestRoutes(http::Router& router, http::FaultInjector& faults) {
  router.add(http::Method::Post, "/__test/faults", [&faults](http::RequestContext& ctx) {
    faults.add(http::FaultInjector::parseRule(ctx.jsonBody()));
    return http::Response::json(200, {{"ok", true}});
  });
  router.add(http::Method::Delete, "/__test/faults", [&faults](http::RequestContext&) {
    faults.clear();
    return http::Response::empty(204);
  });
}

}  // namespace corvane::app
