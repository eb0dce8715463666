/*
 * HTTP routes for a member's bookmarks of channel messages: the message ids bookmarked in one
 * channel, all of the caller's bookmarks in their org, adding one and deleting one. Every store
 * call is passed the caller's own user id, and each handler takes the database lock for its whole
 * body.
 */
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "store/bookmarks.hpp"
#include "store/threads.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Bookmarks are private: every query is limited to the caller's own.
Response channelBookmarks(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto conn = s.db.lock();
  // Listing one channel's bookmarks requires read access to that channel, checked before the
  // query.
  auto channel = op.requireReader(*conn);
  return Response::json(200, {{"messageIds", store::bookmarkedMessageIds(*conn, op.caller.userId, channel.id)}});
}

Response allBookmarks(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  return Response::json(200, {{"bookmarks", store::userBookmarks(*conn, caller.orgId, caller.userId)}});
}

Response addBookmark(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  ChannelOp op{caller, requireIdField(body, "channelId")};
  const auto& channelId = op.channelId;
  auto messageId = requireIdField(body, "messageId");
  auto conn = s.db.lock();
  // The reader check, the live-message check and the insert share one transaction. A bookmark is
  // therefore created only for a message that is live and readable at the moment of insertion.
  db::Transaction tx(*conn);
  op.requireReader(*conn);
  if (!store::isLiveMessage(*conn, channelId, messageId)) throw HttpError(404, "Message not found");
  auto id = store::addBookmark(*conn, caller.userId, channelId, messageId, util::nowMillis());
  tx.commit();
  return Response::json(201, {{"bookmark", {{"id", id}, {"channelId", channelId}, {"messageId", messageId}}}});
}

Response removeBookmark(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  // Deletion is keyed by both the caller and the bookmark id, and no channel access is checked.
  // When no row matches, the result is a 404.
  if (!store::deleteBookmark(*conn, caller.userId, ctx.param("bookmarkId"))) {
    throw HttpError(404, "Bookmark not found");
  }
  return Response::json(200, {{"success", true}});
}

}  // namespace

void registerBookmarkRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels/{channelId}/bookmarks", [&s](RequestContext& ctx) { return channelBookmarks(ctx, s); });
  scope.get("/bookmarks", [&s](RequestContext& ctx) { return allBookmarks(ctx, s); });
  scope.post("/bookmarks", [&s](RequestContext& ctx) { return addBookmark(ctx, s); });
  scope.del("/bookmarks/{bookmarkId}", [&s](RequestContext& ctx) { return removeBookmark(ctx, s); });
}

}  // namespace corvane::chat_api
