#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::realtime {

struct ChannelInfo {
  std::string id;
  std::string orgId;
  bool isPublic = false;  // a public channel that is not a direct conversation
};

std::optional<ChannelInfo> findChannel(db::Connection& conn, const std::string& channelId);

// Whether `userId` may read the channel: a member of its organization, and for
// private channels and direct conversations a member of the channel itself.
bool mayRead(db::Connection& conn, const ChannelInfo& channel, const std::string& userId);

struct ReadPosition {
  std::int64_t lastReadSeq = 0;
  std::int64_t unreadCount = 0;
};

// Messages from others after the user's read position (own messages never
// count as unread).
ReadPosition readPosition(db::Connection& conn, const std::string& channelId,
                          const std::string& userId);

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

std::int64_t latestSeq(db::Connection& conn, const std::string& channelId);

// The organizations a user belongs to (for presence announcements).
std::vector<std::string> orgsOf(db::Connection& conn, const std::string& userId);

}  // namespace corvane::realtime

namespace corvane::realtime {

// What a socket tells about its user for the profile card: the time zone the
// client reports (an IANA name; anything else is ignored) and when the user
// was last connected.
void rememberTimezone(db::Connection& conn, const std::string& userId, const std::string& timezone);
void rememberLastSeen(db::Connection& conn, const std::string& userId, std::int64_t ms);

}  // namespace corvane::realtime
