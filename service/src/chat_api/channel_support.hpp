#pragma once

// Shared by the channel and direct-message routes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.hpp"
#include "db/database.hpp"
#include "http/router.hpp"

namespace corvane::chat_api {

inline constexpr std::size_t kMaxChannelNameChars = 50;
inline constexpr std::size_t kMaxChannelDescriptionChars = 200;

// A channel name as stored: trimmed, 1 to 50 characters (400 otherwise), not
// "assistant" in any letter case (that channel is hidden from every list) and
// not already used by another channel of the workspace (409).
std::string requireChannelName(db::Connection& conn, const std::string& orgId, std::string_view raw,
                               const std::string& exceptId = {});

// A description as stored: trimmed, at most 200 characters (400), none when blank.
std::optional<std::string> channelDescription(const std::optional<std::string>& raw);

// "channel-membership-added" {channelId, orgId}: the receivers reload their
// channel list. Call after the change committed, without the database lock.
void announceChannel(app::Services& s, const std::string& channelId, const std::string& orgId,
                     const std::vector<std::string>& userIds, const std::string& except = {});

void registerChannelMemberRoutes(http::Router::Scope& scope, app::Services& s);

}  // namespace corvane::chat_api
