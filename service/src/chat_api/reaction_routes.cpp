/*
 * Adds, removes and lists emoji reactions on messages and thread replies of a channel. toggle
 * validates the emoji and op, then in one transaction checks read access, works out whether the
 * target is a message or a live reply, changes the reaction, and records activity for a real add.
 * It then reads back the full reaction list. The channel event is published after the commit, and
 * only when something changed. listReactions applies the same target check without a transaction.
 */
#include "chat_api/activity.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "realtime/publish.hpp"
#include "store/reactions.hpp"
#include "store/threads.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// A byte limit, so a multi-byte emoji counts by its UTF-8 size.
constexpr std::size_t kMaxEmojiBytes = 32;

// Reactions attach to live messages and live thread replies of the channel.
// Answers the reply's parent for a reply, nothing for a message.
std::optional<std::string> requireReactionTarget(db::Connection& conn, const std::string& channelId,
                                                 const std::string& targetId) {
  // A live message of the channel gives nullopt; otherwise the id must be a non-deleted reply in
  // the channel.
  if (store::isLiveMessage(conn, channelId, targetId)) return std::nullopt;
  auto reply = store::findReply(conn, channelId, targetId);
  if (!reply || reply->deleted) throw HttpError(404, "Message not found");
  return reply->parentMessageId;
}

Response toggle(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& body = ctx.jsonBody();
  auto messageId = requireIdField(body, "messageId");
  // A missing or non-string emoji becomes "" and fails the check below with the same 1-to-32
  // message.
  auto emoji = body.contains("emoji") && body["emoji"].is_string() ? body["emoji"].get<std::string>() : "";
  if (emoji.empty() || emoji.size() > kMaxEmojiBytes) {
    throw HttpError(400, "emoji must be 1 to " + std::to_string(kMaxEmojiBytes) + " bytes");
  }
  auto action = body.contains("op") && body["op"].is_string() ? body["op"].get<std::string>() : "";
  if (action != "add" && action != "remove") throw HttpError(400, "op must be \"add\" or \"remove\"");
  const auto& channelId = op.channelId;
  const auto& userId = op.caller.userId;
  json reactions;
  bool changed = false;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    op.requireReader(*conn);
    auto parentId = requireReactionTarget(*conn, channelId, messageId);
    store::ReactionKey key{channelId, messageId, userId, emoji};
    auto now = util::nowMillis();
    // The result says whether a row changed: adding an existing reaction or removing a missing one
    // gives false.
    changed = action == "add" ? store::addReaction(*conn, key, now) : store::removeReaction(*conn, key);
    if (changed && action == "add") {
      // For a reply the kind is "thread_reply" and the parent id is passed as the second id; for a
      // message both ids are the message id.
      recordReactionActivity(*conn, {channelId, parentId ? "thread_reply" : "message", messageId,
                                     parentId.value_or(messageId), parentId, userId, emoji, now});
    }
    reactions = store::reactionsOf(*conn, messageId);
    tx.commit();
  }
  // A no-op publishes nothing, but the response still carries the current reactions.
  if (changed) {
    realtime::publishToChannel(s, channelId,
                               {{"type", "reaction-toggled"},
                                {"channelId", channelId},
                                {"messageId", messageId},
                                {"reactions", reactions}});
  }
  return Response::json(200, {{"reactions", reactions}});
}

Response listReactions(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  const auto& messageId = ctx.param("messageId");
  auto conn = s.db.lock();
  op.requireReader(*conn);
  // The result is discarded; the call only rejects unknown, deleted or foreign targets with 404.
  requireReactionTarget(*conn, op.channelId, messageId);
  return Response::json(200, {{"reactions", store::reactionsOf(*conn, messageId)}});
}

}  // namespace

void registerReactionRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/channels/{channelId}/reactions", [&s](RequestContext& ctx) { return toggle(ctx, s); });
  scope.get("/channels/{channelId}/messages/{messageId}/reactions",
            [&s](RequestContext& ctx) { return listReactions(ctx, s); });
}

}  // namespace corvane::chat_api
