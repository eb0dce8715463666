/*
 * Serves the caller's activity feed, mentions feed, read marks and keyword list over HTTP. Every
 * handler first resolves the caller and their bound workspace through scopeOf, validates its
 * input, then takes the database lock and calls store functions scoped to that workspace and user.
 * Paging uses an opaque base64url cursor that wraps the two numbers of a store::ActivityCursor; a
 * page answers with next_cursor and has_more, and the client sends next_cursor back as before.
 * Keyword creation checks for a duplicate and for the count limit inside the same transaction as
 * the insert.
 */
#include <charconv>

#include "auth/base64url.hpp"
#include "auth/bearer.hpp"
#include "chat_api/activity.hpp"
#include "chat_api/routes.hpp"
#include "http/json_input.hpp"
#include "store/activity.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Bounds for the inputs below: a page holds 30 entries unless limit asks for 1 to 100, a read mark
// names at most 500 ids, a keyword has at most 64 characters, and a member keeps at most 50
// keywords.
constexpr int kDefaultActivityLimit = 30;
constexpr int kMaxActivityLimit = 100;
constexpr std::size_t kMaxReadIds = 500;
constexpr std::size_t kMaxKeywordChars = 64;
constexpr std::int64_t kMaxKeywords = 50;

// Only plain ASCII digits pass, so signs, spaces and '+' are refused before from_chars runs; the
// 18-digit cap keeps every accepted value below 10^18, inside int64_t, and the ptr check requires
// that all characters were consumed.
bool parseDecimal(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// A missing limit gives the default 30; '0', '101', '-5' or 'ten' each answer 400.
int activityLimit(const std::optional<std::string>& text) {
  if (!text) return kDefaultActivityLimit;
  std::int64_t value = 0;
  if (!parseDecimal(*text, value) || value < 1 || value > kMaxActivityLimit) {
    throw HttpError(400, "limit must be a number from 1 to " + std::to_string(kMaxActivityLimit));
  }
  return static_cast<int>(value);
}

// The cursor is opaque to the interface; inside it is "<occurred_at>.<n>".
std::string encodeCursor(const store::ActivityCursor& c) {
  return auth::base64urlEncode(std::to_string(c.occurredAt) + "." + std::to_string(c.n));
}

// An absent or empty before means the first page. A string that is not base64url, has no dot, or
// has a non-digit side answers 400; for example a decoded '1700.3' splits at its first dot into
// occurredAt 1700 and n 3. The substr calls only run once a dot was found, because || stops at the
// first true test.
std::optional<store::ActivityCursor> decodeCursor(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  auto raw = auth::base64urlDecode(*text);
  store::ActivityCursor c;
  auto dot = raw ? raw->find('.') : std::string::npos;
  if (dot == std::string::npos || !parseDecimal(std::string_view(*raw).substr(0, dot), c.occurredAt) ||
      !parseDecimal(std::string_view(*raw).substr(dot + 1), c.n)) {
    throw HttpError(400, "Invalid cursor");
  }
  return c;
}

struct Scope {
  auth::Caller caller;
  std::string orgId;
};

// Every handler calls this before reading input or locking the database, so each store call below
// is scoped to this org and user.
Scope scopeOf(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  return {std::move(caller), std::move(orgId)};
}

// Shared by /activity and /mentions: mentionsOnly selects both the store filter and the answer's
// field name. The query is validated before the lock is taken, and has_more is true exactly when
// the store returned a next cursor.
Response page(RequestContext& ctx, app::Services& s, bool mentionsOnly) {
  auto scope = scopeOf(ctx, s);
  int limit = activityLimit(ctx.query("limit"));
  auto before = decodeCursor(ctx.query("before"));
  auto conn = s.db.lock();
  auto result = store::activityPage(*conn, scope.orgId, scope.caller.userId, before, limit, mentionsOnly);
  return Response::json(200, {{mentionsOnly ? "mentions" : "activity", std::move(result.entries)},
                              {"next_cursor", result.next ? json(encodeCursor(*result.next)) : json(nullptr)},
                              {"has_more", result.next.has_value()}});
}

Response markRead(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  const auto& body = ctx.jsonBody();
  auto it = body.find("ids");
  // A missing, non-list, empty or over-500 list is refused before any item is read; one non-string
  // item fails the whole request, so nothing from a partly bad list is marked read.
  if (it == body.end() || !it->is_array() || it->empty() || it->size() > kMaxReadIds) {
    throw HttpError(400, "ids must be a list of 1 to " + std::to_string(kMaxReadIds) + " entry ids");
  }
  std::vector<std::string> ids;
  for (const auto& v : *it) {
    if (!v.is_string()) throw HttpError(400, "ids must be a list of entry ids");
    ids.push_back(v.get<std::string>());
  }
  auto conn = s.db.lock();
  // Entries are marked read at the current time in milliseconds.
  store::markActivityRead(*conn, scope.orgId, scope.caller.userId, ids, util::nowMillis());
  return Response::empty(204);
}

Response listKeywords(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  return Response::json(200, {{"keywords", store::keywordsOf(*conn, scope.orgId, scope.caller.userId)}});
}

Response createKeyword(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  // Trimmed before it is measured, so ' ci ' is stored as 'ci'; the limit counts UTF-8 characters,
  // not bytes.
  auto keyword = util::trimmed(http::requireString(ctx.jsonBody(), "keyword"));
  if (keyword.empty() || util::utf8Length(keyword) > kMaxKeywordChars) {
    throw HttpError(400, "A keyword has 1 to " + std::to_string(kMaxKeywordChars) + " characters");
  }
  auto folded = foldCase(keyword);
  auto conn = s.db.lock();
  // The duplicate check, the count check and the insert run in one transaction so they see a
  // single state; an error thrown before commit leaves nothing committed.
  db::Transaction tx(*conn);
  // Duplicates are found by folded form, so 'Deploy' and 'deploy' collide.
  if (store::hasKeyword(*conn, scope.orgId, scope.caller.userId, folded)) {
    throw HttpError(409, "You already have this keyword");
  }
  // With 50 keywords stored, the 51st is refused.
  if (store::keywordCount(*conn, scope.orgId, scope.caller.userId) >= kMaxKeywords) {
    throw HttpError(400, "At most " + std::to_string(kMaxKeywords) + " keywords");
  }
  auto record = store::insertKeyword(*conn, scope.orgId, scope.caller.userId, keyword, folded, util::nowMillis());
  tx.commit();
  return Response::json(201, {{"keyword", record}});
}

Response deleteKeyword(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  // The delete is scoped to the caller's workspace and user, so another member's keyword id
  // answers 404 like an unknown one.
  if (!store::deleteKeyword(*conn, scope.orgId, scope.caller.userId, ctx.param("keywordId"))) {
    throw HttpError(404, "Keyword not found");
  }
  return Response::empty(204);
}

}  // namespace

// Each lambda captures Services by reference, so the Services object must outlive the router.
void registerActivityRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/activity", [&s](RequestContext& ctx) { return page(ctx, s, false); });
  scope.get("/mentions", [&s](RequestContext& ctx) { return page(ctx, s, true); });
  scope.post("/activity/read", [&s](RequestContext& ctx) { return markRead(ctx, s); });
  scope.get("/activity/keywords", [&s](RequestContext& ctx) { return listKeywords(ctx, s); });
  scope.post("/activity/keywords", [&s](RequestContext& ctx) { return createKeyword(ctx, s); });
  scope.del("/activity/keywords/{keywordId}", [&s](RequestContext& ctx) { return deleteKeyword(ctx, s); });
}

}  // namespace corvane::chat_api
