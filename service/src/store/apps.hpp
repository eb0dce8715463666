#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

// App integrations: consent round trips, connections and their subscriptions.
namespace corvane::store::apps {

struct InstallState {
  std::string state;
  std::string provider;  // key
  std::string orgId;
  std::string userId;
  std::string returnUrl;
  std::optional<std::string> grant;         // issued when the account consented
  std::optional<std::string> accountLogin;  // the account that consented
  std::int64_t expiresAt = 0;               // ms
  std::optional<std::int64_t> usedAt;
};

void insertInstallState(db::Connection& conn, const InstallState& s, std::int64_t createdAt);
std::optional<InstallState> findInstallState(db::Connection& conn, const std::string& state);
void setInstallGrant(db::Connection& conn, const std::string& state, const std::string& grant,
                     const std::string& accountLogin);
// True when this call used the state (it was unused until now).
bool useInstallState(db::Connection& conn, const std::string& state, std::int64_t now);

struct Connection {
  std::string id;
  std::string orgId;
  std::string userId;  // the owner: the member who granted it
  std::string provider;
  std::string accountLogin;
  std::string tokenSealed;
  std::string webhookSecretSealed;
};

std::optional<Connection> findConnection(db::Connection& conn, const std::string& id);
std::optional<Connection> findOwnConnection(db::Connection& conn, const std::string& orgId, const std::string& userId,
                                            const std::string& provider, const std::string& accountLogin);
void insertConnection(db::Connection& conn, const Connection& c, std::int64_t createdAt);
void updateConnectionToken(db::Connection& conn, const std::string& id, const std::string& tokenSealed);
// Oldest first.
std::vector<Connection> connectionsInOrg(db::Connection& conn, const std::string& orgId);
// Subscriptions go with it.
bool deleteConnection(db::Connection& conn, const std::string& id);

struct Subscription {
  std::string id;
  std::string connectionId;
  std::optional<std::string> routeId;  // none: a legacy subscription
  std::string channelId;
  std::string resourceId;
  std::string resourceName;
  std::vector<std::string> events;
  std::optional<std::string> target;
  std::vector<std::string> listIds;  // empty: every list
};

// In the order they were stored.
std::vector<Subscription> subscriptionsOf(db::Connection& conn, const std::string& connectionId);
std::optional<Subscription> findSubscription(db::Connection& conn, const std::string& id);
void insertSubscription(db::Connection& conn, const Subscription& s, std::int64_t createdAt, int position);
bool deleteSubscription(db::Connection& conn, const std::string& id);
// The connection a route belongs to, none when no subscription carries it.
std::optional<std::string> connectionOfRoute(db::Connection& conn, const std::string& routeId);
// Removes every subscription of the route; the number removed.
std::int64_t deleteRoute(db::Connection& conn, const std::string& connectionId, const std::string& routeId);

// A channel's name, for the route rules (no routes into the assistant).
std::optional<std::string> channelName(db::Connection& conn, const std::string& channelId);

}  // namespace corvane::store::apps
