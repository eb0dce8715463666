/*
 * Persists app integrations in three tables: pending install states for a consent round trip,
 * connections to a provider account, and the subscriptions that connect a provider resource to a
 * channel. An install state is inserted first, then receives a grant with setInstallGrant, and is
 * consumed once through useInstallState. List fields of a subscription are stored as JSON array
 * text and turned back into vectors when read. Column lists are shared as SELECT prefixes so that
 * every reader maps columns the same way.
 */
#include "store/apps.hpp"

#include <nlohmann/json.hpp>

namespace corvane::store::apps {

using nlohmann::json;

namespace {

// Stores a list as JSON array text, e.g. {"push","issues"} becomes ["push","issues"].
std::string toJsonList(const std::vector<std::string>& items) { return json(items).dump(); }

// Parses without exceptions, so malformed text or a value that is not an array gives an empty
// list. Elements that are not strings are dropped: ["a",1,"b"] gives {"a","b"}.
std::vector<std::string> fromJsonList(const std::string& text) {
  auto parsed = json::parse(text, nullptr, false);
  std::vector<std::string> out;
  if (!parsed.is_array()) return out;
  for (const auto& item : parsed) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

// The trailing space lets callers append a WHERE clause directly. The column order must match
// connectionFromRow.
constexpr const char* kConnectionColumns =
    "SELECT id, org_id, user_id, provider, account_login, token_sealed, webhook_secret_sealed FROM app_connections ";

Connection connectionFromRow(const db::Statement& st) {
  return {st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6)};
}

// Column order must match subscriptionFromRow. events and list_ids hold JSON array text.
constexpr const char* kSubscriptionColumns =
    "SELECT id, connection_id, route_id, channel_id, resource_id, resource_name, events, target, list_ids "
    "FROM app_subscriptions ";

// route_id and target may be NULL and map to empty optionals.
Subscription subscriptionFromRow(const db::Statement& st) {
  return {st.text(0),
          st.text(1),
          st.optionalText(2),
          st.text(3),
          st.text(4),
          st.text(5),
          fromJsonList(st.text(6)),
          st.optionalText(7),
          fromJsonList(st.text(8))};
}

}  // namespace

void insertInstallState(db::Connection& conn, const InstallState& s, std::int64_t createdAt) {
  conn.prepare(
          "INSERT INTO app_install_states (state, provider, org_id, user_id, return_url, created_at, expires_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll(s.state, s.provider, s.orgId, s.userId, s.returnUrl, createdAt, s.expiresAt)
      .run();
}

// Returns the row whether or not it has expired or been used; expiresAt and usedAt are for the
// caller to check.
std::optional<InstallState> findInstallState(db::Connection& conn, const std::string& state) {
  auto st = conn.prepare(
      "SELECT state, provider, org_id, user_id, return_url, grant_code, account_login, expires_at, used_at "
      "FROM app_install_states WHERE state = ?");
  st.bindAll(state);
  if (!st.step()) return std::nullopt;
  return InstallState{st.text(0),         st.text(1),         st.text(2),    st.text(3),
                      st.text(4),         st.optionalText(5), st.optionalText(6), st.integer(7),
                      st.optionalInteger(8)};
}

// Changes nothing, without signalling it, when the state does not exist.
void setInstallGrant(db::Connection& conn, const std::string& state, const std::string& grant,
                     const std::string& accountLogin) {
  conn.prepare("UPDATE app_install_states SET grant_code = ?, account_login = ? WHERE state = ?")
      .bindAll(grant, accountLogin, state)
      .run();
}

// The used_at IS NULL condition makes this a one-time claim: the first call sets used_at and
// returns true, and any later call for the same state matches no row and returns false.
bool useInstallState(db::Connection& conn, const std::string& state, std::int64_t now) {
  conn.prepare("UPDATE app_install_states SET used_at = ? WHERE state = ? AND used_at IS NULL")
      .bindAll(now, state)
      .run();
  return conn.changes() == 1;
}

std::optional<Connection> findConnection(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(std::string(kConnectionColumns) + "WHERE id = ?");
  st.bindAll(id);
  if (!st.step()) return std::nullopt;
  return connectionFromRow(st);
}

// Matches on all four keys, so the same account linked by a different member or in a different
// workspace is not found.
std::optional<Connection> findOwnConnection(db::Connection& conn, const std::string& orgId, const std::string& userId,
                                            const std::string& provider, const std::string& accountLogin) {
  auto st = conn.prepare(std::string(kConnectionColumns) +
                         "WHERE org_id = ? AND user_id = ? AND provider = ? AND account_login = ?");
  st.bindAll(orgId, userId, provider, accountLogin);
  if (!st.step()) return std::nullopt;
  return connectionFromRow(st);
}

void insertConnection(db::Connection& conn, const Connection& c, std::int64_t createdAt) {
  conn.prepare(
          "INSERT INTO app_connections (id, org_id, user_id, provider, account_login, token_sealed, "
          "webhook_secret_sealed, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(c.id, c.orgId, c.userId, c.provider, c.accountLogin, c.tokenSealed, c.webhookSecretSealed, createdAt)
      .run();
}

void updateConnectionToken(db::Connection& conn, const std::string& id, const std::string& tokenSealed) {
  conn.prepare("UPDATE app_connections SET token_sealed = ? WHERE id = ?").bindAll(tokenSealed, id).run();
}

std::vector<Connection> connectionsInOrg(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string(kConnectionColumns) + "WHERE org_id = ? ORDER BY created_at, id");
  st.bindAll(orgId);
  std::vector<Connection> out;
  while (st.step()) out.push_back(connectionFromRow(st));
  return out;
}

// Deletes the subscriptions before the connection row. changes() reflects only the last DELETE, so
// the result reports whether the connection itself existed.
bool deleteConnection(db::Connection& conn, const std::string& id) {
  conn.prepare("DELETE FROM app_subscriptions WHERE connection_id = ?").bindAll(id).run();
  conn.prepare("DELETE FROM app_connections WHERE id = ?").bindAll(id).run();
  return conn.changes() == 1;
}

// position orders subscriptions that share a created_at, with id as the final tie-breaker.
std::vector<Subscription> subscriptionsOf(db::Connection& conn, const std::string& connectionId) {
  auto st = conn.prepare(std::string(kSubscriptionColumns) +
                         "WHERE connection_id = ? ORDER BY created_at, position, id");
  st.bindAll(connectionId);
  std::vector<Subscription> out;
  while (st.step()) out.push_back(subscriptionFromRow(st));
  return out;
}

std::optional<Subscription> findSubscription(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(std::string(kSubscriptionColumns) + "WHERE id = ?");
  st.bindAll(id);
  if (!st.step()) return std::nullopt;
  return subscriptionFromRow(st);
}

// events and listIds are written as JSON text, matching what subscriptionFromRow reads back.
void insertSubscription(db::Connection& conn, const Subscription& s, std::int64_t createdAt, int position) {
  conn.prepare(
          "INSERT INTO app_subscriptions (id, connection_id, route_id, channel_id, resource_id, resource_name, "
          "events, target, list_ids, created_at, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(s.id, s.connectionId, s.routeId, s.channelId, s.resourceId, s.resourceName, toJsonList(s.events),
               s.target, toJsonList(s.listIds), createdAt, position)
      .run();
}

bool deleteSubscription(db::Connection& conn, const std::string& id) {
  conn.prepare("DELETE FROM app_subscriptions WHERE id = ?").bindAll(id).run();
  return conn.changes() == 1;
}

// Any row carrying the route is enough, because every subscription of a route belongs to the same
// connection as far as this lookup is concerned.
std::optional<std::string> connectionOfRoute(db::Connection& conn, const std::string& routeId) {
  auto st = conn.prepare("SELECT connection_id FROM app_subscriptions WHERE route_id = ? LIMIT 1");
  st.bindAll(routeId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

// Filtering by connection as well as route leaves another connection's rows alone even if they
// share the route id.
std::int64_t deleteRoute(db::Connection& conn, const std::string& connectionId, const std::string& routeId) {
  conn.prepare("DELETE FROM app_subscriptions WHERE connection_id = ? AND route_id = ?")
      .bindAll(connectionId, routeId)
      .run();
  return conn.changes();
}

std::optional<std::string> channelName(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT name FROM channels WHERE id = ?");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

}  // namespace corvane::store::apps
