#include "main_api/account_routes.hpp"

#include <spdlog/spdlog.h>

#include "auth/bearer.hpp"
#include "auth/password.hpp"
#include "http/json_input.hpp"
#include "main_api/account_rules.hpp"
#include "store/account.hpp"
#include "store/users.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr const char* kWrongCurrentPassword = "Current password is incorrect";

Response updateProfile(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& body = ctx.jsonBody();
  // Only the names can change; the e-mail and anything else sent is ignored.
  auto first = checkPersonName(http::requireString(body, "firstName"), "First name");
  if (!first.error.empty()) throw HttpError(400, first.error);
  auto last = checkPersonName(http::requireString(body, "lastName"), "Last name");
  if (!last.error.empty()) throw HttpError(400, last.error);

  auto conn = s.db.lock();
  if (!store::updateUserNames(*conn, caller.userId, first.name, last.name)) {
    throw HttpError(401, "Invalid or expired token");
  }
  auto user = store::findUserById(*conn, caller.userId);
  if (!user) throw HttpError(401, "Invalid or expired token");
  return Response::json(200, {{"user", store::userJson(*user)}});
}

void mailPasswordChanged(app::Services& s, const store::User& user) {
  auto body = "The password of your Corvane account " + user.email +
              " was just changed.\n\nIf you did not change it, reset your password from the sign-in "
              "screen right away and tell your workspace administrator.\n";
  try {
    s.outbox.send(user.email, "Your Corvane password was changed", body);
  } catch (const std::exception& e) {
    // The password is already changed; a lost notice must not report a failure.
    spdlog::error("password-change mail to {} failed: {}", user.email, e.what());
  }
}

// A wrong current password answers 400, never 401: the interface ends the
// session on any 401, which would sign the user out for a typo.
Response changePassword(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  const auto& body = ctx.jsonBody();
  auto current = http::requireString(body, "currentPassword");
  auto next = http::requireString(body, "newPassword");
  if (auto error = newPasswordError(next); !error.empty()) throw HttpError(400, error);

  std::optional<store::User> user;
  {
    auto conn = s.db.lock();
    user = store::findUserById(*conn, caller.userId);
  }
  if (!user) throw HttpError(401, "Invalid or expired token");
  // Hashing runs outside the database lock: it is deliberately slow.
  if (!auth::verifyPassword(user->passwordHash, current)) throw HttpError(400, kWrongCurrentPassword);
  auto hash = auth::hashPassword(next);
  {
    auto conn = s.db.lock();
    if (!store::replacePasswordHash(*conn, caller.userId, user->passwordHash, hash)) {
      throw HttpError(400, kWrongCurrentPassword);
    }
  }
  mailPasswordChanged(s, *user);
  return Response::empty(204);
}

}  // namespace

void registerAccountRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.put("/profile", [&s](RequestContext& ctx) { return updateProfile(ctx, s); });
  scope.post("/auth/change-password", [&s](RequestContext& ctx) { return changePassword(ctx, s); });
}

}  // namespace corvane::main_api
