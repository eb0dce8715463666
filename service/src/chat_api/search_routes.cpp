/*
 * Handles full-text search across the workspace and within a single channel. searchRequestOf
 * validates q, limit and cursor from the query string. Each handler then checks access to any
 * channel it names and runs the search through runSearch, which turns a bad cursor into a 400.
 */
#include <algorithm>

#include "chat_api/message_ops.hpp"
#include "chat_api/routes.hpp"
#include "search/search.hpp"
#include "util/text.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;

namespace {

// Counted in UTF-8 characters through util::utf8Length, not bytes.
constexpr std::size_t kMaxSearchQueryChars = 500;

search::SearchRequest searchRequestOf(RequestContext& ctx) {
  search::SearchRequest request;
  auto q = ctx.query("q");
  if (!q) throw HttpError(400, "q is required");
  if (util::utf8Length(*q) > kMaxSearchQueryChars) {
    throw HttpError(400, "q must be at most " + std::to_string(kMaxSearchQueryChars) + " characters");
  }
  request.query = std::move(*q);
  if (auto limit = ctx.query("limit")) {
    // Only one or two ASCII digits pass, so stoi cannot throw; "-1", "1e2" and "007" are rejected,
    // and the range check against kMaxSearchLimit follows.
    const bool digits = !limit->empty() && limit->size() <= 2 &&
                        std::all_of(limit->begin(), limit->end(), [](char c) { return c >= '0' && c <= '9'; });
    const int value = digits ? std::stoi(*limit) : 0;
    if (value < 1 || value > search::kMaxSearchLimit) {
      throw HttpError(400, "limit must be a whole number from 1 to " + std::to_string(search::kMaxSearchLimit));
    }
    request.limit = value;
  }
  // An absent cursor is passed on as an empty string.
  request.cursor = ctx.query("cursor").value_or("");
  return request;
}

Response runSearch(db::Connection& conn, const OpCaller& caller, const search::SearchRequest& request) {
  try {
    return Response::json(200, search::pageJson(search::searchWorkspace(conn, caller.userId, caller.orgId, request)));
  } catch (const search::BadCursor& e) {
    throw HttpError(400, e.what());
  }
}

Response searchEverything(RequestContext& ctx, app::Services& s) {
  auto caller = opCaller(ctx, s);
  auto request = searchRequestOf(ctx);
  // channelId is optional here; when it is given, access is checked before searching, so an
  // unreadable channel fails instead of returning results.
  request.channelId = ctx.query("channelId");
  auto conn = s.db.lock();
  if (request.channelId) requireChannelAccess(*conn, caller.orgId, caller.userId, *request.channelId);
  return runSearch(*conn, caller, request);
}

Response searchChannel(RequestContext& ctx, app::Services& s) {
  auto op = channelOp(ctx, s);
  auto request = searchRequestOf(ctx);
  // The channel comes from the route and replaces any channelId in the query.
  request.channelId = op.channelId;
  auto conn = s.db.lock();
  op.requireReader(*conn);
  return runSearch(*conn, op.caller, request);
}

}  // namespace

void registerSearchRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/search", [&s](RequestContext& ctx) { return searchEverything(ctx, s); });
  scope.get("/channels/{channelId}/messages/search", [&s](RequestContext& ctx) { return searchChannel(ctx, s); });
}

}  // namespace corvane::chat_api
