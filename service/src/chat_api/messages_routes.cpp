/*
 * Serves a channel's message history and accepts new messages on the routes registered at the end.
 * Each handler authenticates the caller, requires a bound workspace, locks the database and checks
 * channel access before reading. bootstrap returns the newest page, and paginated picks one of
 * four page kinds parsed from the query. post validates text and attachments first, then hands
 * postMessage a check callback that runs with its connection, and starts an assistant answer only
 * after that call returns.
 */
#include <limits>
#include <set>

#include "assistant/responder.hpp"
#include "auth/bearer.hpp"
#include "chat_api/messages_access.hpp"
#include "chat_api/messages_paging.hpp"
#include "chat_api/messages_post.hpp"
#include "chat_api/routes.hpp"
#include "http/json_input.hpp"
#include "store/assistant.hpp"
#include "store/messages.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Used as the upper seq bound so that messagesBefore returns the newest page; it is the largest
// value an int64 seq can hold.
constexpr std::int64_t kNoUpperBound = std::numeric_limits<std::int64_t>::max();

// An absent seq is sent as an explicit JSON null rather than leaving the key out.
json seqOrNull(const std::optional<std::int64_t>& seq) { return seq ? json(*seq) : json(nullptr); }

Response bootstrap(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  int limit = parseLimit(ctx.query("limit"));
  auto conn = s.db.lock();
  auto channel = requireChannelAccess(*conn, orgId, caller.userId, ctx.param("channelId"));
  auto page = store::messagesBefore(*conn, channel.id, kNoUpperBound, limit);
  // With no upper bound, the page's newest seq is reported as latestSeq here, whereas paginated
  // asks store::latestSeq separately.
  return Response::json(200, {{"messages", std::move(page.messages)},
                              {"hasMore", page.hasMore},
                              {"latestSeq", seqOrNull(page.newestSeq)},
                              {"oldestSeq", seqOrNull(page.oldestSeq)}});
}

Response paginated(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  auto query = parsePageQuery(ctx.query("beforeSeq"), ctx.query("beforeId"), ctx.query("afterSeq"),
                              ctx.query("limit"));
  auto conn = s.db.lock();
  auto channel = requireChannelAccess(*conn, orgId, caller.userId, ctx.param("channelId"));
  store::MessagePage page;
  // Latest behaves like bootstrap; BeforeSeq and AfterSeq page from a seq the client sends;
  // BeforeId first resolves a message id to its seq.
  switch (query.kind) {
    case PageQuery::Kind::Latest:
      page = store::messagesBefore(*conn, channel.id, kNoUpperBound, query.limit);
      break;
    case PageQuery::Kind::BeforeSeq:
      page = store::messagesBefore(*conn, channel.id, query.seq, query.limit);
      break;
    case PageQuery::Kind::BeforeId: {
      // The lookup is scoped to channel.id, so an id from another channel finds nothing and
      // answers 404.
      auto seq = store::seqOfMessage(*conn, channel.id, query.messageId);
      if (!seq) throw HttpError(404, "Message not found");
      page = store::messagesBefore(*conn, channel.id, *seq, query.limit);
      break;
    }
    case PageQuery::Kind::AfterSeq:
      page = store::messagesAfter(*conn, channel.id, query.seq, query.limit);
      break;
  }
  // latestSeq is queried on its own because a BeforeSeq, BeforeId or AfterSeq page need not
  // contain the channel's newest message.
  return Response::json(200, {{"messages", std::move(page.messages)},
                              {"hasMore", page.hasMore},
                              {"oldestSeq", seqOrNull(page.oldestSeq)},
                              {"newestSeq", seqOrNull(page.newestSeq)},
                              {"latestSeq", seqOrNull(store::latestSeq(*conn, channel.id))}});
}

// Absent or null attachmentIds gives an empty list; anything but an array of non-empty strings is
// a 400. Duplicates are dropped in first-seen order before the limit is checked, so ["a","a","b"]
// counts as 2.
std::vector<std::string> attachmentIdsOf(const json& body) {
  std::vector<std::string> ids;
  auto it = body.find("attachmentIds");
  if (it == body.end() || it->is_null()) return ids;
  if (!it->is_array()) throw HttpError(400, "attachmentIds must be a list of ids");
  std::set<std::string> seen;
  for (const auto& v : *it) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      throw HttpError(400, "attachmentIds must be a list of ids");
    }
    // set::insert reports whether the id is new; only new ids are appended, which keeps the
    // request's order.
    if (seen.insert(v.get<std::string>()).second) ids.push_back(v.get<std::string>());
  }
  if (ids.size() > kMaxAttachmentsPerMessage) {
    throw HttpError(400, "A message may carry at most " + std::to_string(kMaxAttachmentsPerMessage) +
                             " attachments");
  }
  return ids;
}

// Also true for an empty string, since find_first_not_of then returns npos.
bool isBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

Response post(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  const auto& body = ctx.jsonBody();
  store::NewMessage message;
  message.text = http::optionalString(body, "text").value_or("");
  message.attachmentIds = attachmentIdsOf(body);
  // The limit is in bytes and is checked before the blank test, so oversized whitespace is
  // rejected as too long.
  if (message.text.size() > kMaxMessageTextBytes) {
    throw HttpError(400, "Message is too long (at most " + std::to_string(kMaxMessageTextBytes) +
                             " bytes)");
  }
  // Whitespace-only text is accepted when an attachment comes with it; the text is kept as sent,
  // not trimmed.
  if (isBlank(message.text) && message.attachmentIds.empty()) {
    throw HttpError(400, "A message needs text or attachments");
  }
  message.channelId = ctx.param("channelId");
  message.userId = caller.userId;
  message.createdAt = util::nowMillis();
  bool toAssistant = false;
  // Runs inside postMessage with its connection: it checks access, rejects on the first id
  // unattachableFiles returns, and records whether this channel is the caller's assistant
  // conversation. toAssistant is captured by reference so the result outlives the call.
  auto check = [&](db::Connection& conn) {
    requireChannelAccess(conn, orgId, caller.userId, message.channelId);
    auto refused = store::unattachableFiles(conn, orgId, caller.userId, message.attachmentIds);
    if (!refused.empty()) throw HttpError(400, "Attachment not found: " + refused.front());
    toAssistant = store::assistantConversationOwner(conn, message.channelId) == caller.userId;
  };
  auto wire = postMessage(s, message, check);
  // Reached only if postMessage returned, so a rejected post never starts an assistant answer.
  if (toAssistant) assistant::answerLater(s, {orgId, caller.userId, message.channelId, message.text});
  return Response::json(201, {{"message", std::move(wire)}});
}

}  // namespace

// Each lambda captures Services by reference, so s must outlive the router.
void registerMessageRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/channels/{channelId}/bootstrap", [&s](RequestContext& ctx) { return bootstrap(ctx, s); });
  scope.get("/channels/{channelId}/messages/paginated",
            [&s](RequestContext& ctx) { return paginated(ctx, s); });
  scope.post("/channels/{channelId}/messages", [&s](RequestContext& ctx) { return post(ctx, s); });
}

}  // namespace corvane::chat_api
