/*
 * Lists, adds and removes pinned messages in a channel. The writes run in a transaction inside a
 * block that holds the database lock. The channel event is published after that block ends, so
 * listeners hear of a change only once it is committed and the lock is released. channelPins
 * requires the caller to read the channel, while allPins returns whatever store::readablePins
 * yields for the caller's workspace and user.
 */
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/pins.hpp"
#include "store/threads.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

Response channelPins(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto conn = s.db.lock();
  auto channel = op.requireReader(*conn);
  return Response::json(200, {{"pins", store::channelPins(*conn, channel.id)}});
}

Response allPins(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  return Response::json(200, {{"pins", store::readablePins(*conn, caller.orgId, caller.userId)}});
}

// Any reader of the channel may pin; pinning a pinned message changes nothing
// and tells nobody.
Response pin(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto messageId = requireIdField(ctx.jsonBody(), "messageId");
  const auto& channelId = op.channelId;
  // Stays empty when the message was already pinned, which ends the call without an event.
  std::optional<store::Pin> pinned;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    // Only a live message of this channel can be pinned; any other id answers 404.
    if (!store::isLiveMessage(*conn, channelId, messageId)) throw HttpError(404, "Message not found");
    pinned = store::pinMessage(*conn, channelId, messageId, op.caller.userId, util::nowMillis());
    tx.commit();
  }
  // 200 with alreadyPinned, against 201 for a new pin, lets clients tell the two cases apart.
  if (!pinned) return Response::json(200, {{"success", true}, {"alreadyPinned", true}});
  json pinJson{{"id", pinned->id},
               {"messageId", pinned->messageId},
               {"pinnedBy", pinned->pinnedBy},
               {"pinnedAt", pinned->pinnedAt}};
  realtime::publishToChannel(s, channelId, {{"type", "message-pinned"}, {"channelId", channelId}, {"pin", pinJson}});
  return Response::json(201, {{"pin", pinJson}});
}

Response unpin(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& channelId = op.channelId;
  const auto& messageId = ctx.param("messageId");
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    // A false result means no such pin existed; it answers 404 and no event is sent.
    if (!store::unpinMessage(*conn, channelId, messageId)) throw HttpError(404, "Pin not found");
    tx.commit();
  }
  realtime::publishToChannel(s, channelId,
                             {{"type", "message-unpinned"}, {"channelId", channelId}, {"messageId", messageId}});
  return Response::json(200, {{"success", true}});
}

}  // namespace

void registerPinRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels/{channelId}/pins", [&s](RequestContext& ctx) { return channelPins(ctx, s); });
  scope.get("/pins", [&s](RequestContext& ctx) { return allPins(ctx, s); });
  scope.post("/channels/{channelId}/pins", [&s](RequestContext& ctx) { return pin(ctx, s); });
  scope.del("/channels/{channelId}/pins/{messageId}", [&s](RequestContext& ctx) { return unpin(ctx, s); });
}

}  // namespace corvane::chat_api
