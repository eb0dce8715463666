#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/services.hpp"
#include "chat_api/apps_providers.hpp"
#include "db/database.hpp"
#include "http/message.hpp"
#include "store/apps.hpp"
#include "store/invitation_tokens.hpp"

namespace corvane::chat_api::apps {

// The sealer for provider tokens and webhook secrets, keyed by a BLAKE2b hash
// of the token secret under a context of its own, so neither key reveals the
// other.
store::InvitationSealer makeSecretSealer(const std::string& tokenSecret);

// 404 for a segment that names no provider.
const Provider& requireProvider(const std::string& segment);

// A connection as the member `viewerId` sees it: the owner sees every
// subscription and may manage them where they can read the channel; others
// see only subscriptions in channels they may read, and manage nothing.
// None when another member's connection shows them nothing.
std::optional<nlohmann::json> connectionWire(db::Connection& conn, const store::apps::Connection& c,
                                             const std::string& viewerId);

// "sha256=" and the lower-case hex HMAC-SHA256 of `body` under `secret`.
std::string webhookSignature(const std::string& secret, const std::string& body);

// The header names a provider's delivery carries.
inline constexpr const char* kInstallationHeader = "x-corvane-installation";
inline constexpr const char* kSignatureHeader = "x-corvane-signature";

// A provider's event delivery (POST /chat/apps/{segment}/webhook): 401 unless
// signed with the connection's webhook secret; otherwise one message per
// matching route. The simulated providers call this in-process.
http::Response receiveWebhook(app::Services& services, const Provider& provider, const http::Request& request);

}  // namespace corvane::chat_api::apps
