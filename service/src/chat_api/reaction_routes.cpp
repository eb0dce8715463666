#include "chat_api/message_ops.hpp"
#include "chat_api/messages_access.hpp"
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

constexpr std::size_t kMaxEmojiBytes = 32;

// Reactions attach to live messages and live thread replies of the channel.
void requireReactionTarget(db::Connection& conn, const std::string& channelId, const std::string& targetId) {
  if (store::isLiveMessage(conn, channelId, targetId)) return;
  auto reply = store::findReply(conn, channelId, targetId);
  if (!reply || reply->deleted) throw HttpError(404, "Message not found");
}

Response toggle(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  auto messageId = requireIdField(body, "messageId");
  auto emoji = body.contains("emoji") && body["emoji"].is_string() ? body["emoji"].get<std::string>() : "";
  if (emoji.empty() || emoji.size() > kMaxEmojiBytes) {
    throw HttpError(400, "emoji must be 1 to " + std::to_string(kMaxEmojiBytes) + " bytes");
  }
  auto op = body.contains("op") && body["op"].is_string() ? body["op"].get<std::string>() : "";
  if (op != "add" && op != "remove") throw HttpError(400, "op must be \"add\" or \"remove\"");
  const auto& channelId = ctx.param("channelId");
  json reactions;
  bool changed = false;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
    requireReactionTarget(*conn, channelId, messageId);
    store::ReactionKey key{channelId, messageId, caller.userId, emoji};
    changed = op == "add" ? store::addReaction(*conn, key, util::nowMillis()) : store::removeReaction(*conn, key);
    reactions = store::reactionsOf(*conn, messageId);
    tx.commit();
  }
  if (changed) {
    realtime::publishToChannel(s, channelId,
                               {{"type", "reaction-toggled"},
                                {"channelId", channelId},
                                {"messageId", messageId},
                                {"reactions", reactions}});
  }
  return Response::json(200, {{"reactions", reactions}});
}

Response list(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& channelId = ctx.param("channelId");
  const auto& messageId = ctx.param("messageId");
  auto conn = s.db.lock();
  requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
  requireReactionTarget(*conn, channelId, messageId);
  return Response::json(200, {{"reactions", store::reactionsOf(*conn, messageId)}});
}

}  // namespace

void registerReactionRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/channels/{channelId}/reactions", [&s](RequestContext& ctx) { return toggle(ctx, s); });
  scope.get("/channels/{channelId}/messages/{messageId}/reactions",
            [&s](RequestContext& ctx) { return list(ctx, s); });
}

}  // namespace corvane::chat_api
