#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace corvane::store {

// The channels of `orgId` that `userId` may see (every public channel, and
// the private channels and direct messages the user belongs to), oldest
// first, as wire records with the user's read state and the latest message.
nlohmann::json visibleChannels(db::Connection& conn, const std::string& orgId,
                               const std::string& userId);

// One channel of that listing, when `userId` may see it.
std::optional<nlohmann::json> visibleChannel(db::Connection& conn, const std::string& orgId,
                                             const std::string& userId, const std::string& channelId);

}  // namespace corvane::store
