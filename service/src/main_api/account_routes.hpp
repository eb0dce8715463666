#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace corvane::main_api {

// The signed-in user's own account: PUT /profile and POST /auth/change-password.
void registerAccountRoutes(http::Router::Scope& scope, app::Services& services);

}  // namespace corvane::main_api
