/*
 * Mounts every main API resource under one "/main" scope. Beside the resources it adds only a
 * health route that always answers 200.
 */
#include "main_api/routes.hpp"

namespace corvane::main_api {

void registerRoutes(http::Router& router, app::Services& services) {
  // Every path registered through this scope gets the "/main" prefix, e.g. "/main/health".
  http::Router::Scope scope(router, "/main");
  // Start-up scripts poll this until the service answers.
  scope.get("/health", [](http::RequestContext&) {
    return http::Response::json(200, {{"ok", true}});
  });
  registerAuthRoutes(scope, services);
  registerSignupRoutes(scope, services);
  registerPasswordResetRoutes(scope, services);
  registerOrgRoutes(scope, services);
  registerBillingRoutes(scope, services);
  registerInvitationRoutes(scope, services);
  registerUserRoutes(scope, services);
  registerOrgAdministrationRoutes(scope, services);
  registerPostRoutes(scope, services);
  registerUploadRoutes(scope, services);
  registerFileRoutes(scope, services);
}

}  // namespace corvane::main_api
