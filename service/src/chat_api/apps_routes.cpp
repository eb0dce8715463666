// App catalog, connections and the consent round trip. A connection is one
// member's private grant; others only ever see the subscriptions it has in
// channels they can read.
#include <algorithm>

#include "apps_sim/resources.hpp"
#include "billing/context.hpp"
#include "chat_api/apps_support.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "http/json_input.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
namespace sa = store::apps;

namespace {

// 10 × 60 × 1000 = 600000 ms, so a consent link lasts ten minutes.
constexpr std::int64_t kStateLifetimeMs = 10 * 60 * 1000;

Response catalog(RequestContext& ctx, app::Services& s) {
  // Nothing about the caller is used beyond opCaller's own checks; the list is the same in every
  // workspace, with configured read afresh for each provider.
  opCaller(ctx, s);
  json list = json::array();
  for (const auto& p : apps::providers()) {
    list.push_back({{"provider", p.key}, {"name", p.name}, {"configured", apps::isConfigured(p)}});
  }
  return Response::json(200, {{"apps", std::move(list)}});
}

Response installations(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  json list = json::array();
  // Connections for which connectionWire yields nothing for this caller are left out.
  for (const auto& c : sa::connectionsInOrg(*conn, caller.orgId)) {
    if (auto wire = apps::connectionWire(*conn, c, caller.userId)) list.push_back(std::move(*wire));
  }
  return Response::json(200, {{"installations", std::move(list)}});
}

// Where the consent page sends the browser back: the interface's own origin
// when the request came from one we serve, else the service itself.
std::string returnAddress(const http::Request& req, const app::Services& s) {
  // The Origin header counts only when, as parsed by billing::originOf, it equals one of the
  // configured interface origins; otherwise, or with no header, the consent page returns to
  // publicUrl.
  if (auto origin = req.header("origin")) {
    auto parsed = billing::originOf(*origin);
    const auto& allowed = s.billing.interfaceOrigins;
    if (parsed && std::find(allowed.begin(), allowed.end(), *parsed) != allowed.end()) return *parsed;
  }
  return s.publicUrl;
}

Response installUrl(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  // An unconfigured provider is refused before any state is stored.
  if (!apps::isConfigured(provider)) throw HttpError(400, std::string(provider.name) + " is not available");
  sa::InstallState state;
  // The random state binds the workspace, the member, the provider and the return address, and
  // expires 600000 ms after now.
  state.state = util::randomToken(32);
  state.provider = std::string(provider.key);
  state.orgId = caller.orgId;
  state.userId = caller.userId;
  state.returnUrl = returnAddress(ctx.request(), s);
  auto now = util::nowMillis();
  state.expiresAt = now + kStateLifetimeMs;
  {
    auto conn = s.db.lock();
    sa::insertInstallState(*conn, state, now);
  }
  // E.g. publicUrl followed by "/sim/google-drive/authorize?state=" and the token.
  auto url = s.publicUrl + "/sim/" + std::string(provider.segment) + "/authorize?state=" + state.state;
  return Response::json(200, {{"installUrl", url}, {"state", state.state}});
}

// The body field that carries the grant: GitHub's installationId, Trello's token, and code for the
// rest, which fall out of the switch.
std::string grantField(const apps::Provider& p) {
  switch (p.grant) {
    case apps::GrantKind::InstallationId:
      return "installationId";
    case apps::GrantKind::Token:
      return "token";
    case apps::GrantKind::Code:
      break;
  }
  return "code";
}

Response complete(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  const auto& body = ctx.jsonBody();
  auto stateText = http::requireString(body, "state");
  auto field = grantField(provider);
  // The grant must sit under the provider's own field name, e.g. 'token' for Trello.
  auto grant = requireIdField(body, field);
  auto now = util::nowMillis();
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  auto state = sa::findInstallState(*conn, stateText);
  // One answer for every mismatch, so the answer tells a guesser nothing.
  const bool valid = state && state->userId == caller.userId && state->orgId == caller.orgId &&
                     state->provider == provider.key && state->expiresAt > now && !state->usedAt &&
                     state->grant && *state->grant == grant && state->accountLogin;
  // useInstallState is only reached after every check has passed, and a false result from it gets
  // the same 400, so a state whose use is not recorded cannot complete a connection. The body's
  // grant must equal the grant already stored on the state.
  if (!valid || !sa::useInstallState(*conn, stateText, now)) {
    throw HttpError(400, "This " + std::string(provider.name) + " setup link is not valid");
  }
  // Each completion seals a fresh random token prefixed with 'sim-' and the provider's segment.
  auto tokenSealed = s.appSecrets.seal("sim-" + std::string(provider.segment) + "-" + util::randomToken(24));
  // Reconnecting the same account by the same member in the same workspace reuses the connection
  // and replaces only its token, keeping its id; otherwise a new connection with a new id and a
  // second sealed random secret is inserted.
  auto existing = sa::findOwnConnection(*conn, caller.orgId, caller.userId, std::string(provider.key),
                                        *state->accountLogin);
  sa::Connection connection;
  if (existing) {
    sa::updateConnectionToken(*conn, existing->id, tokenSealed);
    connection = *existing;
  } else {
    connection = sa::Connection{util::newId(),
                                caller.orgId,
                                caller.userId,
                                std::string(provider.key),
                                *state->accountLogin,
                                tokenSealed,
                                s.appSecrets.seal(util::randomToken(32))};
    sa::insertConnection(*conn, connection, now);
  }
  auto wire = apps::connectionWire(*conn, connection, caller.userId);
  tx.commit();
  // The answer is 201 whether the connection is new or reused.
  return Response::json(201, *wire);
}

// The connection named by the path, in the caller's workspace (404 otherwise)
// and the caller's own (403 otherwise).
sa::Connection requireOwnConnection(db::Connection& conn, const OpCaller& caller, const std::string& id,
                                    const apps::Provider* provider) {
  auto c = sa::findConnection(conn, id);
  // A null provider skips the provider check, so removeConnection accepts a connection of any
  // provider.
  if (!c || c->orgId != caller.orgId || (provider && c->provider != provider->key)) {
    throw HttpError(404, "Connection not found");
  }
  if (c->userId != caller.userId) throw HttpError(403, "Only the member who connected this app can change it");
  return *c;
}

Response resources(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  // kind must be the provider's resourceKind, e.g. /apps/github/installations/{id}/repositories,
  // and the same word keys the answer.
  if (ctx.param("kind") != provider.resourceKind) throw HttpError(404, "Not found");
  auto conn = s.db.lock();
  auto c = requireOwnConnection(*conn, caller, ctx.param("installationId"), &provider);
  return Response::json(200, {{std::string(provider.resourceKind), apps_sim::resourcesWire(provider.key, c.accountLogin)}});
}

Response removeConnection(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  auto c = requireOwnConnection(*conn, caller, ctx.param("installationId"), nullptr);
  // The deletion commits only if the ownership check above passed.
  sa::deleteConnection(*conn, c.id);
  tx.commit();
  return Response::empty(204);
}

Response webhook(RequestContext& ctx, app::Services& s) {
  // Unlike the other handlers this does not call opCaller; the provider from the path and the raw
  // request go to apps::receiveWebhook, which builds the response.
  return apps::receiveWebhook(s, apps::requireProvider(ctx.param("segment")), ctx.request());
}

}  // namespace

void registerAppRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/apps/catalog", [&s](RequestContext& ctx) { return catalog(ctx, s); });
  scope.get("/apps/installations", [&s](RequestContext& ctx) { return installations(ctx, s); });
  scope.del("/apps/installations/{installationId}", [&s](RequestContext& ctx) { return removeConnection(ctx, s); });
  scope.post("/apps/{segment}/install-url", [&s](RequestContext& ctx) { return installUrl(ctx, s); });
  scope.post("/apps/{segment}/complete", [&s](RequestContext& ctx) { return complete(ctx, s); });
  scope.get("/apps/{segment}/installations/{installationId}/{kind}",
            [&s](RequestContext& ctx) { return resources(ctx, s); });
  scope.post("/apps/{segment}/webhook", [&s](RequestContext& ctx) { return webhook(ctx, s); });
}

}  // namespace corvane::chat_api
