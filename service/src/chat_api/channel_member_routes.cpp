/*
 * Serves the member routes of a channel: listing who belongs to it, inviting a workspace member
 * into a private channel, and opening or reusing a direct message between two members. Each
 * handler authenticates through opCaller, then makes its checks and writes under the database lock
 * inside one transaction. Only after that block closes does it call announceChannel, which
 * publishes to sockets and must run without the lock. registerChannelMemberRoutes attaches the
 * routes and is called from registerChannelRoutes.
 */
#include "auth/bearer.hpp"
#include "chat_api/channel_support.hpp"
#include "chat_api/message_ops.hpp"
#include "chat_api/messages_access.hpp"
#include "http/json_input.hpp"
#include "store/assistant.hpp"
#include "store/channel_admin.hpp"
#include "store/channels.hpp"
#include "store/orgs.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

Response listMembers(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto conn = s.db.lock();
  // requireChannelAccess throws 404 or 403 first, so only readers of the channel reach the member
  // list; its id, workspace and public flag come from the checked record.
  auto ref = requireChannelAccess(*conn, caller.orgId, caller.userId, ctx.param("channelId"));
  return Response::json(200, {{"members", store::channelMemberList(*conn, ref.id, ref.orgId, ref.isPublic)}});
}

// Only private channels take invitations: everyone in the workspace already
// reads a public one, and a direct message stays between its two people.
Response invite(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto userId = requireIdField(ctx.jsonBody(), "userId");
  const auto& channelId = ctx.param("channelId");
  {
    auto conn = s.db.lock();
    // The checks and addChannelMember share one transaction, so no one can join between the 409
    // check and the insert.
    db::Transaction tx(*conn);
    auto ref = requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
    if (ref.isPublic || ref.isDm) throw HttpError(400, "Only private channels take invitations");
    // assistantConversationOwner yields a value only for an assistant conversation, which is
    // refused even though it is private.
    if (store::assistantConversationOwner(*conn, channelId)) {
      throw HttpError(400, "The assistant conversation stays private to its member");
    }
    // Reading the channel is not enough here; the caller must also be a listed member.
    if (!store::isChannelMember(*conn, channelId, caller.userId)) {
      throw HttpError(403, "Only members of this channel can add people to it");
    }
    // memberRole gives nothing when the invited user has no role in the caller's workspace.
    if (!store::memberRole(*conn, caller.orgId, userId)) throw HttpError(404, "User is not a member of this workspace");
    if (store::isChannelMember(*conn, channelId, userId)) throw HttpError(409, "User is already a member of this channel");
    store::addChannelMember(*conn, channelId, userId, util::nowMillis());
    tx.commit();
  }
  // Runs after the lock scope; only the invited user gets the event, since the others already have
  // the channel.
  announceChannel(s, channelId, caller.orgId, {userId});
  return Response::json(200, {{"success", true}});
}

// One direct message per pair: asking again answers the one there is.
Response createDirectMessage(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  if (!body.is_object()) throw HttpError(400, "Expected a JSON object");
  if (http::requireString(body, "orgId") != caller.orgId) {
    throw HttpError(403, "Direct messages can only be started in the workspace of this session");
  }
  auto other = requireIdField(body, "otherUserId");
  if (other == caller.userId) throw HttpError(400, "You cannot start a direct message with yourself");
  json channel;
  bool created = false;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    if (!store::memberRole(*conn, caller.orgId, other)) throw HttpError(400, "User is not a member of this workspace");
    // The lookup and the insert sit in one transaction, which keeps a second request from creating
    // a second direct message for the same pair.
    auto id = store::findDirectMessage(*conn, caller.orgId, caller.userId, other);
    if (!id) {
      id = store::insertDirectMessage(*conn, caller.orgId, caller.userId, other, util::nowMillis());
      created = true;
    }
    // Read back as the caller sees it, so the response matches what their channel list will show.
    auto record = store::visibleChannel(*conn, caller.orgId, caller.userId, *id);
    if (!record) throw HttpError(500, "Direct message could not be read back");
    channel = std::move(*record);
    tx.commit();
  }
  // An existing conversation answers 200 and tells no one; a new one answers 201 and announces it
  // to the other member.
  if (!created) return Response::json(200, {{"channel", channel}});
  announceChannel(s, channel["id"], caller.orgId, {other});
  return Response::json(201, {{"channel", channel}});
}

}  // namespace

void registerChannelMemberRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels/{channelId}/members", [&s](RequestContext& ctx) { return listMembers(ctx, s); });
  scope.post("/channels/{channelId}/invite", [&s](RequestContext& ctx) { return invite(ctx, s); });
  scope.post("/dms", [&s](RequestContext& ctx) { return createDirectMessage(ctx, s); });
}

}  // namespace corvane::chat_api
