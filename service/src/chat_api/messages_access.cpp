#include "chat_api/messages_access.hpp"

#include "http/message.hpp"

namespace corvane::chat_api {

ChannelRef requireChannelAccess(db::Connection& conn, const std::string& orgId,
                                const std::string& userId, const std::string& channelId) {
  auto check = store::checkChannelAccess(conn, orgId, userId, channelId);
  switch (check.verdict) {
    case store::ChannelAccess::Granted: return *check.channel;
    // The interface treats a 404 as the channel being gone from this
    // workspace and moves on.
    case store::ChannelAccess::NoSuchChannel: throw http::HttpError(404, "Channel not found");
    case store::ChannelAccess::NotInWorkspace:
      throw http::HttpError(403, "You are no longer a member of this workspace");
    case store::ChannelAccess::NotInChannel: break;
  }
  throw http::HttpError(403, "You do not have access to this channel");
}

}  // namespace corvane::chat_api
