#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace corvane::store {

// Pins of one channel, newest first: {id, message_id, pinned_by, pinned_at
// (ms), message_text, message_deleted, message_user_id}.
nlohmann::json channelPins(db::Connection& conn, const std::string& channelId);

// Pins of every channel of `orgId` that `userId` may read, newest first:
// {pin_id, channel_id, channel_name, message_id, message_text,
// message_deleted, pinned_at (ms)}.
nlohmann::json readablePins(db::Connection& conn, const std::string& orgId, const std::string& userId);

struct Pin {
  std::string id;
  std::string messageId;
  std::string pinnedBy;
  std::int64_t pinnedAt = 0;
};

// None when the message was pinned already (a message is pinned at most once).
std::optional<Pin> pinMessage(db::Connection& conn, const std::string& channelId,
                              const std::string& messageId, const std::string& userId,
                              std::int64_t nowMs);
// Whether a pin was removed.
bool unpinMessage(db::Connection& conn, const std::string& channelId, const std::string& messageId);

}  // namespace corvane::store
