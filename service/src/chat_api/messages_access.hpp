#pragma once

#include <string>

#include "db/database.hpp"

namespace corvane::chat_api {

struct ChannelRef {
  std::string id;
  std::string orgId;
  bool isPublic = false;
  bool isDm = false;
};

// Who may read and post in a channel: in its workspace's public channels every
// member of the workspace, in private channels and direct messages only the
// channel's members. Throws HttpError 404 when `channelId` is not a channel of
// `orgId` (the caller's workspace), 403 when the caller is not allowed in.
ChannelRef requireChannelAccess(db::Connection& conn, const std::string& orgId,
                                const std::string& userId, const std::string& channelId);

}  // namespace corvane::chat_api
