/*
 * Helpers shared by the apps endpoints: a sealer keyed from the service's token secret, a provider
 * lookup that turns an unknown path segment into a 404, a per-viewer JSON view of a connection and
 * its subscriptions, and the signature a webhook delivery must carry. webhookSignature gives the
 * exact string that receiveWebhook compares with the signature header, after opening the
 * connection's stored webhook secret. Subscriptions are filtered by channel visibility one at a
 * time, so the result depends on both the connection's org and the viewer.
 */
#include "chat_api/apps_support.hpp"

#include <sodium.h>

#include <array>

#include "store/channel_access.hpp"

namespace corvane::chat_api::apps {

using http::HttpError;
using nlohmann::json;

store::InvitationSealer makeSecretSealer(const std::string& tokenSecret) {
  static constexpr std::string_view kContext = "corvane app secrets v1";
  std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
  // The token secret is the BLAKE2b key and the fixed context is the message. The 32-byte output
  // matches crypto_secretbox_KEYBYTES, so the same token secret always derives the same sealer
  // key.
  crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(kContext.data()),
                     kContext.size(), reinterpret_cast<const unsigned char*>(tokenSecret.data()), tokenSecret.size());
  return store::InvitationSealer(std::string(reinterpret_cast<const char*>(key.data()), key.size()));
}

const Provider& requireProvider(const std::string& segment) {
  const auto* provider = findBySegment(segment);
  if (provider == nullptr) throw HttpError(404, "Unknown app");
  return *provider;
}

std::optional<json> connectionWire(db::Connection& conn, const store::apps::Connection& c,
                                   const std::string& viewerId) {
  const bool owner = c.userId == viewerId;
  json subscriptions = json::array();
  for (const auto& s : store::apps::subscriptionsOf(conn, c.id)) {
    auto channel = store::findChannel(conn, s.channelId);
    // A subscription is readable only when its channel still exists, belongs to the connection's
    // org and may be read by the viewer. A readable channel in another org therefore still counts
    // as unreadable.
    bool readable = channel && channel->orgId == c.orgId && store::mayRead(conn, *channel, viewerId);
    // The owner keeps subscriptions in channels they cannot read or that are gone, but canManage
    // is then false for them.
    if (!owner && !readable) continue;
    json sub{{"id", s.id},
             {"routeId", s.routeId ? json(*s.routeId) : json(nullptr)},
             {"channelId", s.channelId},
             {"externalResourceId", s.resourceId},
             {"externalResourceName", s.resourceName},
             {"events", s.events},
             {"canManage", owner && readable}};
    if (s.target) sub["target"] = *s.target;
    // listIds are sent only for trello connections, the one provider whose matching filters on
    // lists.
    if (c.provider == "trello") sub["listIds"] = s.listIds;
    subscriptions.push_back(std::move(sub));
  }
  // For a non-owner, an empty list means the connection is hidden entirely, not shown with no
  // subscriptions.
  if (!owner && subscriptions.empty()) return std::nullopt;
  json out{{"id", c.id}, {"provider", c.provider}, {"canManage", owner}, {"subscriptions", std::move(subscriptions)}};
  // The account name at the provider stays with the member who connected it.
  if (owner) out["externalAccountLogin"] = c.accountLogin;
  return out;
}

std::string webhookSignature(const std::string& secret, const std::string& body) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  crypto_auth_hmacsha256_final(&state, mac);
  std::array<char, crypto_auth_hmacsha256_BYTES * 2 + 1> hex{};
  // The buffer holds 64 hex digits plus the terminating NUL that sodium_bin2hex writes, so the
  // string built from it stops at the end of the digits.
  sodium_bin2hex(hex.data(), hex.size(), mac, sizeof mac);
  return "sha256=" + std::string(hex.data());
}

}  // namespace corvane::chat_api::apps
