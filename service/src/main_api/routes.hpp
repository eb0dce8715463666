#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace corvane::main_api {

// Everything under "/main". Each resource registers its own routes.
void registerRoutes(http::Router& router, app::Services& services);

void registerAuthRoutes(http::Router::Scope& scope, app::Services& services);
// Sign-up, its pre-checks, new organizations and sign-in through an invitation.
void registerSignupRoutes(http::Router::Scope& scope, app::Services& services);
void registerPasswordResetRoutes(http::Router::Scope& scope, app::Services& services);
void registerOrgRoutes(http::Router::Scope& scope, app::Services& services);
void registerBillingRoutes(http::Router::Scope& scope, app::Services& services);
void registerInvitationRoutes(http::Router::Scope& scope, app::Services& services);
void registerUserRoutes(http::Router::Scope& scope, app::Services& services);
// Memberships, renaming, invitations and access requests (org_admin_routes.cpp).
void registerOrgAdministrationRoutes(http::Router::Scope& scope, app::Services& services);
void registerPostRoutes(http::Router::Scope& scope, app::Services& services);
// POST /upload; its body limit is raised in the server's set-up (main_api/uploads.hpp).
void registerUploadRoutes(http::Router::Scope& scope, app::Services& services);
// The workspace's file browser.
void registerFileRoutes(http::Router::Scope& scope, app::Services& services);

}  // namespace corvane::main_api
