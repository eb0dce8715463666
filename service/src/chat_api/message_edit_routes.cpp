/*
 * Handles editing and soft-deleting a caller's own message in a channel. Both handlers resolve the
 * caller and channel with channelOp. Under the database lock and one transaction they check read
 * access, then authorship, then write. Events reach the channel's sockets only after commit.
 * Deletion also refreshes every reader's unread count through sendUnreadCounts, which takes the
 * lock again in its own scope.
 */
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/channel_access.hpp"
#include "store/message_extras.hpp"
#include "store/messages.hpp"
#include "store/read_state.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Only the author changes a message, and only while it exists.
store::MessageRow requireOwnMessage(db::Connection& conn, const std::string& channelId,
                                    const std::string& messageId, const std::string& userId) {
  // The lookup is scoped to channelId, so a message id from another channel answers 404, as does a
  // message already deleted.
  auto row = store::findMessage(conn, channelId, messageId);
  if (!row || row->deleted) throw HttpError(404, "Message not found");
  if (row->userId != userId) throw HttpError(403, "You can only change your own messages");
  return *row;
}

Response editMessage(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto text = requireMessageText(ctx.jsonBody());
  const auto& channelId = op.channelId;
  const auto& messageId = ctx.param("messageId");
  json wire;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // Access is checked before authorship, so someone who lost access to the channel cannot edit
    // even their own messages.
    op.requireReader(*conn);
    requireOwnMessage(*conn, channelId, messageId, op.caller.userId);
    store::editMessageText(*conn, messageId, text, util::nowMillis());
    // Read back after the edit; when no record comes back, null is both announced and returned.
    wire = store::messageWire(*conn, channelId, messageId).value_or(json(nullptr));
    tx.commit();
  }
  realtime::publishToChannel(s, channelId, {{"type", "message-edited"}, {"channelId", channelId}, {"message", wire}});
  return Response::json(200, {{"message", wire}});
}

// A deleted message no longer counts as unread, so readers get their counts
// again.
void sendUnreadCounts(app::Services& s, const std::string& channelId) {
  std::vector<store::UnreadEntry> readers;
  std::int64_t seq = 0;
  {
    auto conn = s.db.lock();
    auto channel = store::findChannel(*conn, channelId);
    // The channel may have been deleted since the commit; then no counts are sent.
    if (!channel) return;
    readers = store::unreadForReaders(*conn, *channel, "");
    // Events carry 0 while the channel is empty.
    seq = store::latestSeq(*conn, channelId).value_or(0);
  }
  // Published after the lock scope above has ended.
  for (const auto& r : readers) {
    realtime::publishToUser(s, r.userId,
                            {{"type", "unread-count-update"},
                             {"channelId", channelId},
                             {"unreadCount", r.unreadCount},
                             {"lastMessageSeq", seq}});
  }
}

Response removeMessage(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& channelId = op.channelId;
  const auto& messageId = ctx.param("messageId");
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    requireOwnMessage(*conn, channelId, messageId, op.caller.userId);
    // The row stays, marked deleted, so a second delete of the same message answers 404 through
    // requireOwnMessage.
    store::softDeleteMessage(*conn, messageId, util::nowMillis());
    tx.commit();
  }
  realtime::publishToChannel(s, channelId,
                             {{"type", "message-deleted"}, {"channelId", channelId}, {"messageId", messageId}});
  // Sent after the message-deleted event.
  sendUnreadCounts(s, channelId);
  return Response::json(200, {{"success", true}});
}

}  // namespace

void registerMessageEditRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/channels/{channelId}/messages/{messageId}/edit", [&s](RequestContext& ctx) { return editMessage(ctx, s); });
  scope.del("/channels/{channelId}/messages/{messageId}", [&s](RequestContext& ctx) { return removeMessage(ctx, s); });
}

}  // namespace corvane::chat_api
