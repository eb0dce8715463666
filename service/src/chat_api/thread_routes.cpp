/*
 * HTTP handlers that list, add, edit and delete thread replies under a channel message. Each
 * handler builds a channel operation from the request and takes the database lock. It checks that
 * the caller may read the channel, and the three writers do their work inside one transaction.
 * Only after that block closes, which commits the transaction and releases the lock, does a
 * handler publish a realtime event to the channel. Adding a reply also sends notifications that
 * were worked out inside the transaction.
 */
#include "chat_api/activity.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/notify_recipients.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/messages.hpp"
#include "store/threads.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Looks up the reply within the given channel and returns its row for the caller to use. A reply
// that is absent or soft-deleted gives 404 before ownership is checked, so a deleted reply by
// someone else still reads as 404, not 403.
store::ReplyRow requireOwnReply(db::Connection& conn, const std::string& channelId, const std::string& replyId,
                                const std::string& userId) {
  auto reply = store::findReply(conn, channelId, replyId);
  if (!reply || reply->deleted) throw HttpError(404, "Thread reply not found");
  if (reply->userId != userId) throw HttpError(403, "You can only change your own replies");
  return *reply;
}

Response list(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& parentId = ctx.param("messageId");
  auto conn = s.db.lock();
  op.requireReader(*conn);
  // Checks that the parent exists in this channel, so replies cannot be listed through a channel
  // the caller happens to read.
  if (!store::seqOfMessage(*conn, op.channelId, parentId)) throw HttpError(404, "Message not found");
  return Response::json(200, {{"threads", store::repliesOf(*conn, parentId)}});
}

Response add(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& body = ctx.jsonBody();
  auto parentId = requireIdField(body, "parentMessageId");
  auto text = requireMessageText(body);
  // Replies carry no files yet; refusing them beats dropping them silently.
  if (auto it = body.find("attachmentIds"); it != body.end() && !it->is_null()) {
    if (!it->is_array()) throw HttpError(400, "attachmentIds must be a list of ids");
    if (!it->empty()) throw HttpError(400, "Thread replies cannot carry attachments");
  }
  const auto& channelId = op.channelId;
  json reply;
  std::vector<PendingNotification> notices;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    // The parent must be a live message of this channel; otherwise nothing is written.
    if (!store::isLiveMessage(*conn, channelId, parentId)) throw HttpError(404, "Message not found");
    // One timestamp serves the reply row and its activity entry, so both carry the same time.
    auto now = util::nowMillis();
    auto id = store::insertReply(*conn, {channelId, parentId, op.caller.userId, text, now});
    recordTextActivity(*conn, {channelId, "thread_reply", id, parentId, parentId, op.caller.userId, text, now},
                       onlineNow(s));
    // Recipients are resolved inside the transaction but sent only after commit, so a reply that
    // rolls back triggers no notification.
    notices = prepareNotifications(*conn, {channelId, op.caller.userId, text, parentId, id, false}, onlineNow(s));
    reply = store::replyJson(*conn, id);
    tx.commit();
  }
  // This runs after the scope above has ended, so listeners never hear of a reply that could still
  // roll back, and the lock is not held while publishing.
  realtime::publishToChannel(s, channelId, {{"type", "thread-added"}, {"channelId", channelId}, {"thread", reply}});
  sendNotifications(s, notices);
  return Response::json(201, reply);
}

Response edit(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto text = requireMessageText(ctx.jsonBody());
  const auto& channelId = op.channelId;
  const auto& replyId = ctx.param("threadId");
  json reply;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    // Called only for its checks; it throws 404 or 403 and otherwise its result is unused.
    requireOwnReply(*conn, channelId, replyId, op.caller.userId);
    store::editReply(*conn, replyId, text, util::nowMillis());
    reply = store::replyJson(*conn, replyId);
    tx.commit();
  }
  realtime::publishToChannel(s, channelId, {{"type", "thread-edited"}, {"channelId", channelId}, {"thread", reply}});
  return Response::json(200, reply);
}

Response remove(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& channelId = op.channelId;
  const auto& replyId = ctx.param("threadId");
  std::string parentId;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    // The parent id is read before the delete, because the delete event has to name it.
    parentId = requireOwnReply(*conn, channelId, replyId, op.caller.userId).parentMessageId;
    store::deleteReply(*conn, replyId, util::nowMillis());
    tx.commit();
  }
  realtime::publishToChannel(s, channelId,
                             {{"type", "thread-deleted"},
                              {"channelId", channelId},
                              {"threadId", replyId},
                              {"parentMessageId", parentId}});
  return Response::json(200, {{"success", true}});
}

}  // namespace

// The lambdas capture the services by reference, so s must outlive the router. Edit is a POST to
// an /edit path, not a separate HTTP verb.
void registerThreadRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels/{channelId}/messages/{messageId}/threads", [&s](RequestContext& ctx) { return list(ctx, s); });
  scope.post("/channels/{channelId}/threads", [&s](RequestContext& ctx) { return add(ctx, s); });
  scope.post("/channels/{channelId}/threads/{threadId}/edit", [&s](RequestContext& ctx) { return edit(ctx, s); });
  scope.del("/channels/{channelId}/threads/{threadId}", [&s](RequestContext& ctx) { return remove(ctx, s); });
}

}  // namespace corvane::chat_api
