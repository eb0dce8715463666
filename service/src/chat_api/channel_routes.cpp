/*
 * Serves listing, creating, renaming or describing, and deleting channels in the caller's bound
 * workspace, then adds the member routes to the same scope. Each handler authenticates through
 * channelCaller and validates the body before taking the database lock. It then reads and writes
 * in one transaction and collects the users to notify while still inside it. Realtime events go
 * out only after the lock scope ends. Name and description rules come from channel_support, and
 * read access from requireChannelAccess.
 */
#include "auth/bearer.hpp"
#include "chat_api/channel_support.hpp"
#include "chat_api/messages_access.hpp"
#include "chat_api/routes.hpp"
#include "http/json_input.hpp"
#include "realtime/publish.hpp"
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

struct ChannelCaller {
  std::string userId;
  std::string orgId;
};

ChannelCaller channelCaller(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  // Every route works only in the workspace the token is bound to, never in one named by the
  // request alone.
  auto orgId = auth::requireBoundOrg(caller, s);
  return {caller.userId, orgId};
}

// visibleChannel yields nothing when the caller cannot see the channel; that becomes a 404, and
// the record returned is the caller's view of it.
json requireVisible(db::Connection& conn, const ChannelCaller& caller, const std::string& channelId) {
  auto channel = store::visibleChannel(conn, caller.orgId, caller.userId, channelId);
  if (!channel) throw HttpError(404, "Channel not found");
  return *channel;
}

Response listChannels(RequestContext& ctx, app::Services& s) {
  auto caller = channelCaller(ctx, s);
  auto conn = s.db.lock();
  // The member's own assistant conversation is there from the first listing on.
  {
    db::Transaction tx(*conn);
    // Committed in its own transaction before visibleChannels runs, so the listing query sees the
    // conversation it may have just created.
    store::ensureAssistantConversation(*conn, caller.orgId, caller.userId, util::nowMillis());
    tx.commit();
  }
  return Response::json(200, {{"channels", store::visibleChannels(*conn, caller.orgId, caller.userId)}});
}

Response createChannel(RequestContext& ctx, app::Services& s) {
  auto caller = channelCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  if (!body.is_object()) throw HttpError(400, "Expected a JSON object");
  // A body naming any other workspace is a 403, even when the caller belongs to it through another
  // session.
  if (http::requireString(body, "orgId") != caller.orgId) {
    throw HttpError(403, "Channels can only be created in the workspace of this session");
  }
  auto rawName = http::requireString(body, "name");
  auto description = channelDescription(http::optionalString(body, "description"));
  // An absent isPublic makes a public channel.
  const bool isPublic = http::optionalBool(body, "isPublic").value_or(true);
  json channel;
  std::vector<std::string> others;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // Name validation runs inside the transaction, so the uniqueness check and the insert see the
    // same rows.
    auto name = requireChannelName(*conn, caller.orgId, rawName);
    auto id = store::insertChannel(*conn, {caller.orgId, name, description, isPublic, caller.userId},
                                   util::nowMillis());
    channel = requireVisible(*conn, caller, id);
    // For a private channel the list stays empty, so nobody besides the creator hears of it.
    if (isPublic) others = store::channelReaders(*conn, id, caller.orgId, true);
    tx.commit();
  }
  // The creator is passed as the exception; they get the channel in the response instead of an
  // event.
  announceChannel(s, channel["id"], caller.orgId, others, caller.userId);
  return Response::json(201, {{"channel", channel}});
}

// Any reader may rename or describe a channel; direct messages keep the names
// the service gave them.
Response updateChannel(RequestContext& ctx, app::Services& s) {
  auto caller = channelCaller(ctx, s);
  const auto& channelId = ctx.param("channelId");
  const auto& body = ctx.jsonBody();
  if (!body.is_object()) throw HttpError(400, "Expected a JSON object");
  auto rawName = http::optionalString(body, "name");
  // Presence of the key decides, so a description that is sent but blank is stored as none, which
  // clears it.
  const bool describes = body.contains("description");
  if (!rawName && !describes) throw HttpError(400, "Nothing to change: send name or description");
  auto description = channelDescription(http::optionalString(body, "description"));
  json channel;
  std::vector<std::string> readers;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto ref = requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
    if (ref.isDm) throw HttpError(400, "Direct messages cannot be renamed or described");
    // The assistant conversation may take a description but never a new name.
    if (rawName && store::assistantConversationOwner(*conn, channelId)) {
      throw HttpError(400, "The assistant conversation keeps its name");
    }
    // Passing channelId as exceptId keeps the channel's own current name from counting as taken.
    if (rawName) store::renameChannel(*conn, channelId, requireChannelName(*conn, caller.orgId, *rawName, channelId));
    if (describes) store::describeChannel(*conn, channelId, description);
    channel = requireVisible(*conn, caller, channelId);
    // Collected inside the transaction; the same membership event tells readers to reload their
    // list after the change.
    readers = store::channelReaders(*conn, channelId, caller.orgId, ref.isPublic);
    tx.commit();
  }
  announceChannel(s, channelId, caller.orgId, readers, caller.userId);
  return Response::json(200, {{"channel", channel}});
}

Response deleteChannel(RequestContext& ctx, app::Services& s) {
  auto caller = channelCaller(ctx, s);
  const auto& channelId = ctx.param("channelId");
  std::vector<std::string> readers;
  bool isPublic = false;
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto ref = requireChannelAccess(*conn, caller.orgId, caller.userId, channelId);
    if (ref.isDm) throw HttpError(400, "Direct messages cannot be deleted");
    auto role = store::memberRole(*conn, caller.orgId, caller.userId);
    // Workspace owners and admins may delete any channel; everyone else must be its creator.
    const bool manager = role == "owner" || role == "admin";
    if (!manager && store::channelCreator(*conn, channelId) != caller.userId) {
      throw HttpError(403, "Only the channel's creator or a workspace admin can delete it");
    }
    isPublic = ref.isPublic;
    // Readers are gathered before deleteChannel, because afterwards the channel's membership can
    // no longer be read.
    readers = store::channelReaders(*conn, channelId, caller.orgId, ref.isPublic);
    store::deleteChannel(*conn, channelId);
    tx.commit();
  }
  // Sockets stop carrying the channel before anyone hears it is gone.
  for (const auto& user : readers) realtime::revokeChannelAccess(s, channelId, user);
  const json event{{"type", "channel-deleted"}, {"channelId", channelId}};
  // A public channel's deletion goes to the whole workspace; a private one's only to its former
  // readers.
  if (isPublic) {
    realtime::publishToOrg(s, caller.orgId, event);
  } else {
    for (const auto& user : readers) realtime::publishToUser(s, user, event);
  }
  return Response::json(200, {{"success", true}});
}

}  // namespace

void registerChannelRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels", [&s](RequestContext& ctx) { return listChannels(ctx, s); });
  scope.post("/channels", [&s](RequestContext& ctx) { return createChannel(ctx, s); });
  scope.patch("/channels/{channelId}", [&s](RequestContext& ctx) { return updateChannel(ctx, s); });
  scope.del("/channels/{channelId}", [&s](RequestContext& ctx) { return deleteChannel(ctx, s); });
  registerChannelMemberRoutes(scope, s);
}

}  // namespace corvane::chat_api
