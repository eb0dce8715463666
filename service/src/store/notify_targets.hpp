#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// What a notification names: the channel's name, none for an unknown channel.
std::optional<std::string> channelNameOf(db::Connection& conn, const std::string& channelId);

// "First Last" as the person wrote it; the email when both are empty.
std::string fullNameOf(db::Connection& conn, const std::string& userId);

// Of `userIds`, those whose status in `orgId` pauses notifications.
std::vector<std::string> pausedAmong(db::Connection& conn, const std::string& orgId,
                                     const std::vector<std::string>& userIds);

}  // namespace corvane::store
