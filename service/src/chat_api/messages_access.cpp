#include "chat_api/messages_access.hpp"

#include "http/message.hpp"

namespace corvane::chat_api {

ChannelRef requireChannelAccess(db::Connection& conn, const std::string& orgId,
                                const std::string& userId, const std::string& channelId) {
  auto st = conn.prepare(
      "SELECT c.id, c.org_id, c.is_public, c.is_dm, "
      "       EXISTS (SELECT 1 FROM channel_members cm WHERE cm.channel_id = c.id AND cm.user_id = ?) "
      "FROM channels c WHERE c.id = ?");
  st.bindAll(userId, channelId);
  // A channel of another workspace is answered like a missing one: the
  // interface then treats it as gone from this workspace and moves on.
  if (!st.step() || st.text(1) != orgId) throw http::HttpError(404, "Channel not found");
  ChannelRef ref{st.text(0), st.text(1), st.integer(2) != 0 && st.integer(3) == 0, st.integer(3) != 0};
  bool member = st.integer(4) != 0;
  if (!ref.isPublic && !member) throw http::HttpError(403, "You do not have access to this channel");
  return ref;
}

}  // namespace corvane::chat_api
