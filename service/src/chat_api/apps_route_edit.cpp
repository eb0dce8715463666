// Routes: one connection's chosen resources and events into one channel,
// stored as a subscription per resource under a shared route id.
#include <algorithm>
#include <set>

#include "apps_sim/resources.hpp"
#include "chat_api/apps_support.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/messages_access.hpp"
#include "chat_api/routes.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
namespace sa = store::apps;

namespace {

// A list of ids (strings; numbers read as their text), duplicates dropped.
std::vector<std::string> idList(const json& body, const std::string& key, bool required) {
  // A missing or null field is an empty list when optional and a 400 when required.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    if (required) throw HttpError(400, key + " is required");
    return {};
  }
  if (!it->is_array()) throw HttpError(400, key + " must be a list");
  std::vector<std::string> out;
  for (const auto& item : *it) {
    std::string id;
    // Integers become their decimal text, so 42 and "42" name the same id; any other item type
    // leaves id empty and answers 400, as does an id over 200 bytes.
    if (item.is_string()) id = item.get<std::string>();
    if (item.is_number_integer()) id = std::to_string(item.get<std::int64_t>());
    if (id.empty() || id.size() > 200) throw HttpError(400, key + " holds an invalid id");
    // Keeps the first occurrence in input order, e.g. [3, "3", 5] becomes ["3", "5"].
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

std::vector<std::string> requireEvents(const json& body, const apps::Provider& provider) {
  // Required and non-empty after duplicates are dropped, and each event must be in the provider's
  // list.
  auto events = idList(body, "events", true);
  if (events.empty()) throw HttpError(400, "Choose at least one event");
  for (const auto& e : events) {
    if (!apps::isKnownEvent(provider, e)) throw HttpError(400, "Unknown event: " + e);
  }
  return events;
}

// target is set only for Vercel and listIds only for Trello; resources holds copies of the matched
// owned resources.
struct Chosen {
  std::vector<apps_sim::SimResource> resources;
  std::optional<std::string> target;
  std::vector<std::string> listIds;
};

// The route's resources, each one the connection's own.
Chosen requireResources(const json& body, const apps::Provider& p, const std::string& login) {
  // Only the resources listed for this account login can be chosen; find answers 400 for any other
  // id and matches Drive by resourceKey rather than by id.
  auto owned = apps_sim::resourcesOf(p.key, login);
  auto find = [&](const std::string& id, bool byKey) -> const apps_sim::SimResource& {
    for (const auto& r : owned) {
      if ((byKey ? r.resourceKey : r.id) == id) return r;
    }
    throw HttpError(400, "Unknown resource: " + id);
  };
  Chosen chosen;
  // Trello takes exactly one board from boardId plus optional listIds that must name lists of that
  // board; maxResources is not consulted here, since the route always has one resource.
  if (p.key == "trello") {
    auto it = body.find("boardId");
    if (it == body.end() || !it->is_string() || it->get<std::string>().empty()) {
      throw HttpError(400, "boardId is required");
    }
    const auto& board = find(it->get<std::string>(), false);
    for (const auto& listId : idList(body, "listIds", false)) {
      bool known = std::any_of(board.lists.begin(), board.lists.end(), [&](const auto& l) { return l.first == listId; });
      if (!known) throw HttpError(400, "Unknown list: " + listId);
      chosen.listIds.push_back(listId);
    }
    chosen.resources.push_back(board);
    return chosen;
  }
  // GitHub, Drive and Calendar each read their own body field; Vercel and Railway both read
  // projectIds.
  std::string field = p.key == "github"            ? "repositoryIds"
                      : p.key == "google_drive"    ? "resourceKeys"
                      : p.key == "google_calendar" ? "calendarIds"
                                                   : "projectIds";
  for (const auto& id : idList(body, field, true)) chosen.resources.push_back(find(id, p.key == "google_drive"));
  // Reached when the field is present but an empty list.
  if (chosen.resources.empty()) throw HttpError(400, "Choose at least one resource");
  // Drive with 6 distinct keys fails here (its maximum is 5); a maximum of 0 skips the check.
  if (p.maxResources > 0 && chosen.resources.size() > p.maxResources) {
    throw HttpError(400, "Choose at most " + std::to_string(p.maxResources) + " resources");
  }
  // For Vercel, target defaults to "all", and a null counts as absent.
  if (p.key == "vercel") {
    auto it = body.find("target");
    std::string target = "all";
    if (it != body.end() && !it->is_null()) {
      if (!it->is_string()) throw HttpError(400, "target must be all, production or preview");
      target = it->get<std::string>();
    }
    if (target != "all" && target != "production" && target != "preview") {
      throw HttpError(400, "target must be all, production or preview");
    }
    chosen.target = target;
  }
  return chosen;
}

sa::Connection requireManagedConnection(db::Connection& conn, const OpCaller& caller, const std::string& id,
                                        const apps::Provider& provider) {
  // A missing connection, one in another workspace and one of another provider all get the same
  // 404, so the path reveals nothing outside the caller's scope; only a visible connection
  // belonging to another member gets 403.
  auto c = sa::findConnection(conn, id);
  if (!c || c->orgId != caller.orgId || c->provider != provider.key) throw HttpError(404, "Connection not found");
  if (c->userId != caller.userId) throw HttpError(403, "Only the member who connected this app can change it");
  return *c;
}

Response save(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  const auto& body = ctx.jsonBody();
  // Input is parsed and the events are checked before the lock, so a malformed request never holds
  // the database.
  auto installationId = requireIdField(body, "installationId");
  auto channelId = requireIdField(body, "channelId");
  std::optional<std::string> routeId;
  if (auto it = body.find("routeId"); it != body.end() && !it->is_null()) routeId = requireIdField(body, "routeId");
  auto events = requireEvents(body, provider);

  auto conn = s.db.lock();
  // Every check runs before deleteRoute, so a rejected edit fails before the old subscriptions are
  // removed, and the edit commits as a whole.
  db::Transaction tx(*conn);
  auto connection = requireManagedConnection(*conn, caller, installationId, provider);
  auto chosen = requireResources(body, provider, connection.accountLogin);
  auto channel = requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
  auto name = sa::channelName(*conn, channelId).value_or("");
  std::string folded = name;
  // ASCII lower-casing, so a channel named 'Assistant' is refused too.
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (channel.isDm || folded == "assistant") throw HttpError(400, "Apps cannot post into this conversation");
  // A given routeId replaces that route: it must belong to this connection (an unknown route
  // yields nullopt, which never equals an id, hence 404), then its old subscriptions are deleted
  // and the new ones written under the same id. Without a routeId a new route id is made.
  if (routeId) {
    if (sa::connectionOfRoute(*conn, *routeId) != connection.id) throw HttpError(404, "Route not found");
    sa::deleteRoute(*conn, connection.id, *routeId);
  } else {
    routeId = util::newId();
  }
  auto now = util::nowMillis();
  // Each resource becomes one subscription with its own id, sharing the route, channel, events,
  // target and list ids; position records the chosen order 0, 1, 2 and so on.
  int position = 0;
  for (const auto& r : chosen.resources) {
    sa::insertSubscription(*conn,
                           sa::Subscription{util::newId(), connection.id, routeId, channelId, r.id, r.name, events,
                                            chosen.target, chosen.listIds},
                           now, position++);
  }
  // Built inside the transaction, so the answer already shows the new subscriptions.
  auto wire = apps::connectionWire(*conn, connection, caller.userId);
  tx.commit();
  return Response::json(200, *wire);
}

Response removeSubscription(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  // The subscription comes from the path; its connection must be the caller's own and of the
  // path's provider, else 404 or 403.
  auto sub = sa::findSubscription(*conn, ctx.param("subscriptionId"));
  if (!sub) throw HttpError(404, "Subscription not found");
  requireManagedConnection(*conn, caller, sub->connectionId, provider);
  sa::deleteSubscription(*conn, sub->id);
  tx.commit();
  return Response::empty(204);
}

Response removeRoute(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& provider = apps::requireProvider(ctx.param("segment"));
  const auto& routeId = ctx.param("routeId");
  auto conn = s.db.lock();
  db::Transaction tx(*conn);
  auto connectionId = sa::connectionOfRoute(*conn, routeId);
  if (!connectionId) throw HttpError(404, "Route not found");
  requireManagedConnection(*conn, caller, *connectionId, provider);
  // Removes every subscription stored under this route id.
  sa::deleteRoute(*conn, *connectionId, routeId);
  tx.commit();
  return Response::empty(204);
}

}  // namespace

void registerAppRouteEditRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/apps/{segment}/subscriptions", [&s](RequestContext& ctx) { return save(ctx, s); });
  scope.del("/apps/{segment}/subscriptions/{subscriptionId}",
            [&s](RequestContext& ctx) { return removeSubscription(ctx, s); });
  scope.del("/apps/{segment}/routes/{routeId}", [&s](RequestContext& ctx) { return removeRoute(ctx, s); });
}

}  // namespace corvane::chat_api
