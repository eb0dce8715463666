#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace corvane::store {

struct ChannelInfo {
  std::string id;
  std::string orgId;
  bool isPublic = false;  // a public channel that is not a direct conversation
  bool isDm = false;
};

std::optional<ChannelInfo> findChannel(db::Connection& conn, const std::string& channelId);

// Who may read a channel: a member of its organization, and for private
// channels and direct conversations a member of the channel itself. This is
// the one statement of that rule; every check and every listing uses it.
bool mayRead(db::Connection& conn, const ChannelInfo& channel, const std::string& userId);

enum class ChannelAccess {
  Granted,
  NoSuchChannel,       // unknown, or a channel of another workspace
  NotInWorkspace,      // the user is no longer a member of the session's workspace
  NotInChannel,        // a private channel or direct conversation without the user
};

struct AccessCheck {
  ChannelAccess verdict = ChannelAccess::NoSuchChannel;
  std::optional<ChannelInfo> channel;  // set when the channel is in the workspace
};

// Whether `userId`, in a session bound to `orgId`, may read `channelId`.
AccessCheck checkChannelAccess(db::Connection& conn, const std::string& orgId, const std::string& userId,
                               const std::string& channelId);

// The read rule as an SQL condition, for queries over many channels or users:
// `channel` names a row of `channels`, `user` is an SQL expression for the
// user id (a column or a parameter). Both come from our own code, never from
// a request.
std::string readableChannelSql(std::string_view channel, std::string_view user);

}  // namespace corvane::store
