#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "store/channel_access.hpp"

namespace corvane::store {

// The unread rule, stated once: messages after the user's read position that
// someone else wrote (own messages never count) and that are not deleted.
// As an SQL expression for the count; the three arguments are SQL expressions
// (columns or parameters) from our own code, never from a request.
std::string unreadCountSql(std::string_view channelId, std::string_view userId,
                           std::string_view lastReadSeq);

struct ReadPosition {
  std::int64_t lastReadSeq = 0;
  std::int64_t unreadCount = 0;
};

ReadPosition readPosition(db::Connection& conn, const std::string& channelId, const std::string& userId);

// Moves the user's read position forward to `seq` (or, without one, to the
// last message posted at or before `timestampMs`), never backwards and never
// past the channel's newest message.
ReadPosition markRead(db::Connection& conn, const std::string& channelId, const std::string& userId,
                      std::optional<std::int64_t> seq, std::int64_t timestampMs);

struct UnreadEntry {
  std::string userId;
  std::int64_t unreadCount = 0;
};

// Every user other than `exceptUserId` who may read the channel, with their
// unread count.
std::vector<UnreadEntry> unreadForReaders(db::Connection& conn, const ChannelInfo& channel,
                                          const std::string& exceptUserId);

}  // namespace corvane::store
