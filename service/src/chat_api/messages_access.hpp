#pragma once

#include <string>

#include "db/database.hpp"
#include "store/channel_access.hpp"

namespace corvane::chat_api {

using ChannelRef = store::ChannelInfo;

// The read rule of store::mayRead as an HTTP answer: 404 when `channelId` is
// not a channel of `orgId` (the caller's workspace), 403 when the caller may
// not read it. Returns the channel otherwise.
ChannelRef requireChannelAccess(db::Connection& conn, const std::string& orgId,
                                const std::string& userId, const std::string& channelId);

}  // namespace corvane::chat_api
