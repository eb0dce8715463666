/*
 * Answers a member's search in one workspace and turns the result into JSON. searchWorkspace
 * decodes the cursor, checks membership and parses the query. It then narrows a store::SearchScope
 * to the channels the member may read, cut further by the request's channel and by in: names, and
 * adds from: authors and the has:, before: and after: filters. It may spell out the last prefix as
 * index words, builds the match expression and fetches one row past the page, newest first for
 * filter-only queries and ranked otherwise. It then gets marked snippets for the kept rows and
 * maps each row to a SearchHit. The cursor is "o:<offset>" in base64url.
 */
#include "search/search.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "auth/base64url.hpp"
#include "search/query.hpp"
#include "search/scope_match.hpp"
#include "store/memberships.hpp"
#include "store/search.hpp"

namespace corvane::search {

using nlohmann::json;

namespace {

// Byte limit for the plain snippet of an entry that has no marked one; leadingText cuts at or
// below it and then adds an ellipsis.
constexpr std::size_t kPlainSnippetBytes = 200;
// Both a decoded cursor and the next cursor stay within this offset, so paging stops near 10,000
// results.
constexpr std::int64_t kMaxSearchOffset = 10'000;
// Ranking an entry costs a read of its token counts, so only the newest
// matches are ranked: with more than this many, the older ones follow the
// ranked ones newest first (see README, "Search").
constexpr int kRankedWindow = 1'000;

// Offset 40 becomes the base64url of "o:40".
std::string encodeSearchCursor(std::int64_t offset) {
  return auth::base64urlEncode("o:" + std::to_string(offset));
}

std::int64_t decodeSearchCursor(const std::string& cursor) {
  if (cursor.empty()) return 0;
  auto raw = auth::base64urlDecode(cursor);
  // A cursor of exactly "o:" is under three bytes and is rejected, as is anything that does not
  // start with "o:".
  if (!raw || raw->size() < 3 || raw->rfind("o:", 0) != 0) throw BadCursor("Invalid cursor");
  std::int64_t offset = 0;
  const char* first = raw->data() + 2;
  const char* last = raw->data() + raw->size();
  auto [end, ec] = std::from_chars(first, last, offset);
  // from_chars takes no leading '+'; trailing text such as "o:12x" leaves end short of last; "-5"
  // parses but fails offset < 0. Each of these throws the same BadCursor.
  if (ec != std::errc() || end != last || offset < 0 || offset > kMaxSearchOffset) throw BadCursor("Invalid cursor");
  return offset;
}

// UTF-16 code units of one UTF-8 sequence starting with `lead`: characters
// beyond the basic plane take two.
int utf16Units(unsigned char lead) {
  // Continuation bytes count nothing, so each character counts once at its lead byte, and a
  // four-byte lead counts two for its surrogate pair: "é" (C3 A9) counts 1, a character led by F0
  // counts 2.
  if ((lead & 0xC0) == 0x80) return 0;  // continuation byte
  return lead >= 0xF0 ? 2 : 1;
}

// A snippet with FTS5's marks made plain, with the marked spans as ranges.
void unmarkSnippet(std::string_view marked, SearchHit& hit) {
  // The bytes \x01 and \x02 open and close a match and are left out of the snippet. units counts
  // what has been copied so far, so a range runs from the offset at \x01 to the offset at \x02.
  // For example, "a\x01bc\x02" gives snippet "abc" and range (1, 3). An empty span, or a close
  // with no open before it, adds no range.
  int units = 0;
  int openedAt = -1;
  for (char c : marked) {
    if (c == '\x01') {
      openedAt = units;
      continue;
    }
    if (c == '\x02') {
      if (openedAt >= 0 && units > openedAt) hit.ranges.emplace_back(openedAt, units);
      openedAt = -1;
      continue;
    }
    hit.snippet += c;
    units += utf16Units(static_cast<unsigned char>(c));
  }
}

// The start of a text, cut at a character boundary.
std::string leadingText(const std::string& text) {
  if (text.size() <= kPlainSnippetBytes) return text;
  // Steps back from byte 200 while it is a continuation byte, so the cut falls before a character
  // start: a three-byte character at bytes 199 to 201 leaves cut at 199. The ellipsis is added
  // only to cut text.
  std::size_t cut = kPlainSnippetBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "…";
}

// Keeps a's order and duplicates and drops whatever b lacks; an empty b gives an empty result.
std::vector<std::string> intersected(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::set<std::string> keep(b.begin(), b.end());
  std::vector<std::string> out;
  std::copy_if(a.begin(), a.end(), std::back_inserter(out), [&](const std::string& id) { return keep.count(id) != 0; });
  return out;
}

// Fields follow the entry's kind. A channel label or author name that cannot be found leaves the
// name empty, and a message with no author takes a bot's name, looked up by the message id.
// Without a marked snippet, the text is the start of the body, or of the title when the body is
// empty, as it is for files.
SearchHit hitOf(db::Connection& conn, const store::SearchEntry& row, const std::string* markedSnippet) {
  SearchHit hit;
  hit.kind = row.kind;
  hit.id = row.sourceId;
  hit.messageId = row.messageId;
  if (row.kind == "thread_reply") hit.threadId = row.sourceId;
  if (row.kind == "post") hit.postId = row.sourceId;
  if (row.kind == "file") hit.fileId = row.sourceId;
  if (row.kind == "post" || row.kind == "file") hit.title = row.title;
  hit.channelId = row.channelId;
  if (row.channelId) {
    if (auto label = store::channelLabel(conn, *row.channelId)) {
      hit.channelName = label->name;
      hit.isDm = label->isDm;
    }
  }
  hit.authorId = row.authorId;
  if (row.authorId) {
    hit.authorName = store::userFullName(conn, *row.authorId).value_or("");
  } else if (row.kind == "message") {
    hit.authorName = store::botNameOf(conn, row.sourceId).value_or("");
  }
  hit.createdAt = row.createdAt;
  if (markedSnippet) {
    unmarkSnippet(*markedSnippet, hit);
  } else {
    hit.snippet = leadingText(row.body.empty() ? row.title : row.body);
  }
  return hit;
}

}  // namespace

SearchPage searchWorkspace(db::Connection& conn, const std::string& userId, const std::string& orgId,
                           const SearchRequest& request) {
  // The cursor is decoded first, so a bad cursor throws even for a non-member or an empty query.
  const std::int64_t offset = decodeSearchCursor(request.cursor);
  const int limit = std::clamp(request.limit, 1, kMaxSearchLimit);
  SearchPage page;
  if (!store::findMember(conn, orgId, userId)) return page;
  const auto query = parseQuery(request.query);
  if (query.empty()) return page;

  store::SearchScope scope;
  scope.orgId = orgId;
  scope.channelIds = store::readableChannelIdsOf(conn, orgId, userId);
  // Posts have no channel, so they are searched only when neither the request nor in: limits the
  // channels.
  scope.includePosts = !request.channelId && query.in.empty();
  // Intersecting with the readable list means a channel the member cannot read adds nothing; with
  // no channel left and no posts, searchMatchOf returns none.
  if (request.channelId) scope.channelIds = intersected(scope.channelIds, {*request.channelId});
  if (!query.in.empty()) {
    std::vector<std::string> named;
    for (const auto& name : query.in) {
      auto ids = store::channelsCalled(conn, orgId, name);
      named.insert(named.end(), ids.begin(), ids.end());
    }
    scope.channelIds = intersected(scope.channelIds, named);
  }
  if (!query.from.empty()) {
    std::vector<std::string> authors;
    for (const auto& who : query.from) {
      auto ids = store::membersCalled(conn, orgId, who);
      authors.insert(authors.end(), ids.begin(), ids.end());
    }
    // When from: names nobody, this list is empty, which searchMatchOf treats as matching nothing.
    scope.authorIds = std::move(authors);
  }
  scope.hasLink = query.hasLink;
  scope.hasFile = query.hasFile;
  scope.beforeMs = query.beforeMs;
  scope.afterMs = query.afterMs;

  std::vector<std::string> prefixWords;
  if (auto prefix = expandablePrefix(query)) {
    // One word past the limit is requested so that too many words can be detected. With 17 words
    // the list is cleared and the last term stays a prefix, as it also does when no word matches.
    prefixWords = store::indexWordsStartingWith(conn, *prefix, kMaxSpelledOutWords + 1);
    if (prefixWords.empty() || static_cast<int>(prefixWords.size()) > kMaxSpelledOutWords) prefixWords.clear();
  }
  const auto match = searchMatchOf(query, scope, prefixWords);
  if (!match) return page;
  // One row beyond the page tells whether another page follows.
  auto rows = query.terms.empty()
                  ? store::newestSearchEntries(conn, *match, scope, limit + 1, offset)
                  : store::rankedSearchEntries(conn, *match, scope, kRankedWindow, limit + 1, offset);
  if (static_cast<int>(rows.size()) > limit) {
    rows.resize(static_cast<std::size_t>(limit));
    // Offset 9980 with limit 20 still gets a cursor to 10000; offset 9990 does not, so the last
    // page ends there.
    if (offset + limit <= kMaxSearchOffset) page.nextCursor = encodeSearchCursor(offset + limit);
  }
  std::map<std::int64_t, std::string> snippets;
  if (!query.terms.empty()) {
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(row.row);
    // A prefix standing for one word marks exactly what that word marks, and
    // the word's own list is walked without gathering; a prefix of several
    // words stays a prefix, as FTS5 picks passages by distinct phrases.
    const auto snippetWords = prefixWords.size() == 1 ? prefixWords : std::vector<std::string>{};
    // Prefixes of two or three characters have lists of their own in the index.
    const auto& last = query.terms.back();
    // A phrase, a last term of two or three bytes, or a prefix spelled out as exactly one word
    // sets gathered false; "abcd" spelled out as two words sets it true.
    const bool gathered = !last.phrase && snippetWords.empty() && (last.text.size() < 2 || last.text.size() > 3);
    snippets = store::markedSearchSnippets(conn, textMatchExpression(query, snippetWords), ids, gathered);
  }
  for (const auto& row : rows) {
    auto snippet = snippets.find(row.row);
    // Rows with no marked snippet get the start of their text instead.
    page.hits.push_back(hitOf(conn, row, snippet == snippets.end() ? nullptr : &snippet->second));
  }
  return page;
}

namespace {
// Used for every optional string here, not only for ids.
json searchIdOrNull(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }
}  // namespace

json hitJson(const SearchHit& hit) {
  json ranges = json::array();
  for (const auto& [start, end] : hit.ranges) ranges.push_back({start, end});
  // Each range goes out as a two-element array [start, end].
  return {{"kind", hit.kind},
          {"id", hit.id},
          {"messageId", searchIdOrNull(hit.messageId)},
          {"threadId", searchIdOrNull(hit.threadId)},
          {"postId", searchIdOrNull(hit.postId)},
          {"fileId", searchIdOrNull(hit.fileId)},
          {"channelId", searchIdOrNull(hit.channelId)},
          {"channelName", searchIdOrNull(hit.channelName)},
          {"isDm", hit.isDm},
          {"authorId", searchIdOrNull(hit.authorId)},
          {"authorName", hit.authorName},
          {"createdAt", hit.createdAt},
          {"title", searchIdOrNull(hit.title)},
          {"snippet", hit.snippet},
          {"ranges", ranges}};
}

json pageJson(const SearchPage& page) {
  json results = json::array();
  for (const auto& hit : page.hits) results.push_back(hitJson(hit));
  // nextCursor is null on the last page.
  return {{"results", results}, {"nextCursor", searchIdOrNull(page.nextCursor)}};
}

}  // namespace corvane::search
