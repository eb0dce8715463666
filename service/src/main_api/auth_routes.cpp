/*
 * Serves sign-in, sign-out, the current user and workspace switching, each bound to its route by
 * registerAuthRoutes. Every handler except login first authenticates the bearer token. Login and
 * switch-org each sign a new token from the user and an optional organization rather than altering
 * an existing one. The database lock is held only around queries, and password checks run outside
 * it.
 */
#include "auth/bearer.hpp"
#include "auth/password.hpp"
#include "events/bus.hpp"
#include "http/json_input.hpp"
#include "main_api/routes.hpp"
#include "store/orgs.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

Response login(RequestContext& ctx, app::Services& s) {
  const auto& body = ctx.jsonBody();
  auto email = store::normalizeEmail(http::requireString(body, "email"));
  auto password = http::requireString(body, "password");
  bool explicitSelection = http::optionalBool(body, "explicitWorkspaceSelection").value_or(false);

  std::optional<store::User> user;
  {
    auto conn = s.db.lock();
    user = store::findUserByEmail(*conn, email);
  }
  // Hashing runs outside the database lock: it is deliberately slow.
  if (!user) {
    // An unknown e-mail still goes through a password check, and both failures give the same 401
    // text, so the answer does not tell which addresses have accounts.
    auth::burnPasswordCheck(password);
    throw HttpError(401, "Invalid credentials");
  }
  if (!auth::verifyPassword(user->passwordHash, password)) throw HttpError(401, "Invalid credentials");

  std::optional<std::string> orgId;
  // Unless the client will pick a workspace itself, the token is bound to the first membership
  // whose organization is "ready"; with none, orgId stays empty and the response sends null.
  if (!explicitSelection) {
    auto conn = s.db.lock();
    for (const auto& m : store::membershipsOf(*conn, user->id)) {
      if (m.org.setupState == "ready") {
        orgId = m.org.id;
        break;
      }
    }
  }
  auto token = s.tokens.sign(s.tokens.claimsFor(user->id, orgId, util::nowSeconds()));
  return Response::json(200, {{"token", token},
                              {"userId", user->id},
                              {"orgId", orgId ? json(*orgId) : json(nullptr)}});
}

Response logout(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  {
    auto conn = s.db.lock();
    // The lock is released at the end of this block, before publishing, so the event is sent
    // without holding the database.
    store::revokeToken(*conn, caller.jti, caller.exp, util::nowSeconds());
  }
  // Realtime connections opened with this token close themselves on this.
  s.bus.publish(events::userTopic(caller.userId),
                {{"type", "session-invalidated"}, {"jti", caller.jti}});
  return Response::empty(204);
}

Response me(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto conn = s.db.lock();
  auto user = store::findUserById(*conn, caller.userId);
  if (!user) throw HttpError(401, "Invalid or expired token");
  return Response::json(200, {{"user", store::userJson(*user)}});
}

Response switchOrg(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = http::requireString(ctx.jsonBody(), "orgId");
  {
    auto conn = s.db.lock();
    // Membership is checked before the workspace state, so a non-member gets 403 even for a
    // workspace that is missing or still being set up.
    if (!store::memberRole(*conn, orgId, caller.userId)) {
      throw HttpError(403, "You are not a member of this organization");
    }
    auto org = store::findOrganization(*conn, orgId);
    if (!org || org->setupState != "ready") {
      throw HttpError(409, "This workspace is still being set up");
    }
  }
  // The caller's previous token is not revoked here.
  auto token = s.tokens.sign(s.tokens.claimsFor(caller.userId, orgId, util::nowSeconds()));
  return Response::json(200, {{"token", token}, {"orgId", orgId}});
}

}  // namespace

void registerAuthRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/auth/login", [&s](RequestContext& ctx) { return login(ctx, s); });
  scope.post("/auth/logout", [&s](RequestContext& ctx) { return logout(ctx, s); });
  scope.get("/auth/me", [&s](RequestContext& ctx) { return me(ctx, s); });
  scope.post("/auth/switch-org", [&s](RequestContext& ctx) { return switchOrg(ctx, s); });
}

}  // namespace corvane::main_api
