/*
 * Runs workspace-scoped searches over search_entries, with or without a full-text expression, and
 * offers the lookups that build and present a search. Every query shares kSearchScopeSql and an id
 * range from idRangeOf: entry ids are derived from creation time, so date bounds also become rowid
 * bounds that the index can use. Ranked search takes the newest `window` matches, ranks them by
 * relevance, and then continues with older matches newest first. The remaining helpers complete
 * word prefixes from the vocabulary, make marked snippets, and resolve member and channel names.
 */
#include "store/search.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <limits>

#include "search/scoped_index_schema.hpp"
#include "store/channel_access.hpp"

namespace corvane::store {

namespace {

// Conditions every entry found must meet, checked on the entry itself even
// where the full-text expression already narrowed to them; parameters ?2..?9
// and the id range ?12..?13 as bound by bindSearchScope.
constexpr const char* kSearchScopeSql =
    " e.org_id = ?2"
    " AND ((e.channel_id IS NULL AND e.kind = 'post' AND ?3 = 1)"
    "      OR e.channel_id IN (SELECT value FROM json_each(?4)))"
    " AND (?5 IS NULL OR e.author_id IN (SELECT value FROM json_each(?5)))"
    " AND (?6 = 0 OR e.has_link = 1)"
    " AND (?7 = 0 OR e.has_file = 1)"
    " AND (?8 IS NULL OR e.created_at < ?8)"
    " AND (?9 IS NULL OR e.created_at >= ?9)";

// Order must match the fields read in readSearchEntries.
constexpr const char* kSearchColumns =
    "e.id, e.kind, e.source_id, e.channel_id, e.message_id, e.author_id, e.created_at, e.title, e.body";

// The full-text table drives (CROSS JOIN keeps it the outer loop), so rows
// come out by rowid without a sort and the id range is applied by the index.
constexpr const char* kMatchedEntriesSql =
    " FROM search_text CROSS JOIN search_entries e ON e.id = search_text.rowid"
    " WHERE search_text MATCH ?1 AND search_text.rowid >= ?12 AND search_text.rowid < ?13 AND";

// Ids of a time: see search/scoped_index_schema.hpp.
std::int64_t firstIdAt(std::int64_t ms) {
  // Times outside [0, kSearchLatestMillisecond] share the edge slot; for example any negative ms
  // maps to id 0.
  return std::clamp<std::int64_t>(ms, 0, search::kSearchLatestMillisecond) * search::kSearchIdsPerMillisecond;
}

struct SearchIdRange {
  // The defaults leave the range open at both ends when the scope has no dates.
  std::int64_t low = std::numeric_limits<std::int64_t>::min();   // inclusive
  std::int64_t high = std::numeric_limits<std::int64_t>::max();  // exclusive
};

// The ids that can hold entries of the scope's dates: a superset, as ids of
// clamped times share a slot; the dates themselves are checked on the entry.
SearchIdRange idRangeOf(const SearchScope& scope) {
  SearchIdRange range;
  // afterMs is inclusive, matching the created_at >= ?9 check.
  if (scope.afterMs) range.low = firstIdAt(*scope.afterMs);
  // The slot of the instant itself holds nothing earlier, except slot 0,
  // which holds every time up to 0.
  if (scope.beforeMs && *scope.beforeMs <= search::kSearchLatestMillisecond) {
    // A beforeMs past the last slot leaves the top open, since clamped later times share that
    // slot. Raising beforeMs to at least 1 keeps slot 0: for example, beforeMs -10 gives high =
    // firstIdAt(1), and the created_at check does the rest.
    range.high = firstIdAt(std::max<std::int64_t>(*scope.beforeMs, 1));
  }
  return range;
}

// Binds only the shared scope parameters and the id range; ?1, ?10, ?11 and ?14 are bound by each
// caller.
void bindSearchScope(db::Statement& st, const SearchScope& scope, const SearchIdRange& ids) {
  st.bind(2, scope.orgId);
  st.bind(3, scope.includePosts);
  // Channels go in as a JSON array read through json_each; an empty list matches no channel entry,
  // leaving only posts when those are allowed.
  st.bind(4, nlohmann::json(scope.channelIds).dump());
  if (scope.authorIds) {
    st.bind(5, nlohmann::json(*scope.authorIds).dump());
  } else {
    // NULL turns the author filter off; an empty vector instead matches no author.
    st.bind(5, nullptr);
  }
  st.bind(6, scope.hasLink);
  st.bind(7, scope.hasFile);
  // The SQL treats a NULL in ?8 or ?9 as having no bound on that side.
  st.bind(8, scope.beforeMs);
  st.bind(9, scope.afterMs);
  st.bind(12, ids.low);
  st.bind(13, ids.high);
}

std::vector<SearchEntry> readSearchEntries(db::Statement& st) {
  std::vector<SearchEntry> rows;
  while (st.step()) {
    rows.push_back({st.integer(0), st.text(1), st.text(2), st.optionalText(3), st.optionalText(4),
                    st.optionalText(5), st.integer(6), st.text(7), st.text(8)});
  }
  return rows;
}

std::vector<SearchEntry> matchedNewestFirst(db::Connection& conn, const SearchMatch& match, const SearchScope& scope,
                                            const SearchIdRange& ids, int limit, std::int64_t offset) {
  // Built once per process; rowid order is newest first because ids follow creation time.
  static const std::string sql = std::string("SELECT ") + kSearchColumns + kMatchedEntriesSql + kSearchScopeSql +
                                 " ORDER BY search_text.rowid DESC LIMIT ?10 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, match.expression);
  bindSearchScope(st, scope, ids);
  st.bind(10, limit);
  st.bind(11, offset);
  return readSearchEntries(st);
}

std::vector<SearchEntry> matchedBestFirst(db::Connection& conn, const SearchMatch& match, const SearchScope& scope,
                                          const SearchIdRange& ids, int limit, std::int64_t offset) {
  // Rows are sorted ascending by corvane_relevance, given the term groups in ?14, and ties go to
  // newer entries.
  static const std::string sql = std::string("SELECT ") + kSearchColumns + kMatchedEntriesSql + kSearchScopeSql +
                                 " ORDER BY corvane_relevance(search_text, ?14), search_text.rowid DESC"
                                 " LIMIT ?10 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, match.expression);
  bindSearchScope(st, scope, ids);
  st.bind(10, limit);
  st.bind(11, offset);
  st.bind(14, match.termGroups);
  return readSearchEntries(st);
}

// The id of the `n`th newest entry matching (n from 1), if there are that many.
std::optional<std::int64_t> nthNewestMatch(db::Connection& conn, const SearchMatch& match, const SearchScope& scope,
                                           const SearchIdRange& ids, int n) {
  // OFFSET n-1 picks the nth row, so n must be at least 1.
  static const std::string sql = std::string("SELECT search_text.rowid") + kMatchedEntriesSql + kSearchScopeSql +
                                 " ORDER BY search_text.rowid DESC LIMIT 1 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, match.expression);
  bindSearchScope(st, scope, ids);
  st.bind(11, static_cast<std::int64_t>(n) - 1);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

}  // namespace

std::vector<SearchEntry> newestSearchEntries(db::Connection& conn, const SearchMatch& match,
                                             const SearchScope& scope, int limit, std::int64_t offset) {
  const auto ids = idRangeOf(scope);
  // An empty expression takes the filter-only path, which cannot rank.
  if (!match.expression.empty()) return matchedNewestFirst(conn, match, scope, ids, limit, offset);
  // The ?1 IS NULL term keeps parameter numbering aligned with the shared scope SQL; ?1 is bound
  // to NULL, so it is always true. Entries come out newest first through e.id.
  static const std::string sql = std::string("SELECT ") + kSearchColumns +
                                 " FROM search_entries e WHERE ?1 IS NULL AND e.id >= ?12 AND e.id < ?13 AND" +
                                 kSearchScopeSql + " ORDER BY e.id DESC LIMIT ?10 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, nullptr);
  bindSearchScope(st, scope, ids);
  st.bind(10, limit);
  st.bind(11, offset);
  return readSearchEntries(st);
}

std::vector<SearchEntry> rankedSearchEntries(db::Connection& conn, const SearchMatch& match, const SearchScope& scope,
                                             int window, int limit, std::int64_t offset) {
  auto ids = idRangeOf(scope);
  const auto windowStart = nthNewestMatch(conn, match, scope, ids, window);
  // With fewer than `window` matches, every match is ranked together.
  if (!windowStart) return matchedBestFirst(conn, match, scope, ids, limit, offset);
  // Exactly `window` entries of the scope lie from windowStart up.
  auto older = ids;
  older.high = *windowStart;
  ids.low = *windowStart;
  std::vector<SearchEntry> rows;
  // Example: window 100, limit 20, offset 90 takes ranked rows 90 to 99 (ten), then ten older rows
  // from offset 0. With offset 130 the ranked part is skipped and the older walk starts at 30.
  if (offset < window) rows = matchedBestFirst(conn, match, scope, ids, limit, offset);
  if (static_cast<int>(rows.size()) < limit) {
    auto rest = matchedNewestFirst(conn, match, scope, older, limit - static_cast<int>(rows.size()),
                                   std::max<std::int64_t>(0, offset - window));
    rows.insert(rows.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  }
  return rows;
}

std::vector<std::string> indexWordsStartingWith(db::Connection& conn, const std::string& prefix, int limit) {
  std::vector<std::string> words;
  // An empty prefix returns nothing rather than the whole vocabulary.
  if (prefix.empty()) return words;
  // Every word starting with the prefix sorts from the prefix itself up to
  // (not including) the prefix with its last byte raised by one.
  std::string end = prefix;
  // A final 0xFF byte cannot be raised, so such a prefix returns nothing.
  if (static_cast<unsigned char>(end.back()) == 0xFF) return words;
  // Example: "cat" gives the upper bound "cau".
  end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
  auto st = conn.prepare("SELECT term FROM search_vocabulary WHERE term >= ?1 AND term < ?2 LIMIT ?3");
  st.bindAll(prefix, end, limit);
  while (st.step()) words.push_back(st.text(0));
  return words;
}

std::map<std::int64_t, std::string> markedSearchSnippets(db::Connection& conn, const std::string& terms,
                                                         const std::vector<std::int64_t>& rows, bool onePass) {
  std::map<std::int64_t, std::string> snippets;
  if (rows.empty()) return snippets;
  // Without onePass each row gets its own MATCH query; rows whose text no longer matches are left
  // out of the map.
  if (!onePass) {
    // snippet marks each match between char(1) and char(2), joins cut text with '…', and keeps at
    // most 24 tokens from any column.
    auto st = conn.prepare(
        "SELECT snippet(search_text, -1, char(1), char(2), '…', 24) FROM search_text"
        " WHERE search_text MATCH ? AND rowid = ?");
    for (auto row : rows) {
      st.reset();
      st.bindAll(terms, row);
      if (st.step()) snippets.emplace(row, st.text(0));
    }
    return snippets;
  }
  // The unary + keeps the list a filter on the rows walked rather than one
  // lookup per id.
  auto st = conn.prepare(
      "SELECT rowid, snippet(search_text, -1, char(1), char(2), '…', 24) FROM search_text"
      " WHERE search_text MATCH ?1 AND rowid >= ?2 AND rowid <= ?3 AND +rowid IN (SELECT value FROM json_each(?4))");
  // The smallest and largest ids bound the rowid walk; for example rows {7, 3, 9} walk ids 3 to 9
  // and keep only 3, 7 and 9.
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
  st.bindAll(terms, *low, *high, nlohmann::json(rows).dump());
  while (st.step()) snippets.emplace(st.integer(0), st.text(1));
  return snippets;
}

std::vector<std::string> readableChannelIdsOf(db::Connection& conn, const std::string& orgId,
                                              const std::string& userId) {
  // Uses the same readable-channel rule as the unread counts.
  static const std::string sql =
      "SELECT c.id FROM channels c WHERE c.org_id = ?1 AND " + readableChannelSql("c", "?2");
  auto st = conn.prepare(sql);
  st.bindAll(orgId, userId);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

std::vector<std::string> membersCalled(db::Connection& conn, const std::string& orgId, const std::string& folded) {
  // `folded` is compared with lowercased values: the whole email, the part before '@', the first
  // name, the last name, or the trimmed full name. Several members can match.
  auto st = conn.prepare(
      "SELECT u.id FROM org_members om JOIN users u ON u.id = om.user_id WHERE om.org_id = ?1"
      " AND (lower(u.email) = ?2 OR substr(lower(u.email), 1, instr(u.email, '@') - 1) = ?2"
      "      OR lower(u.first_name) = ?2 OR lower(u.last_name) = ?2"
      "      OR lower(trim(u.first_name || ' ' || u.last_name)) = ?2)");
  st.bindAll(orgId, folded);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

std::vector<std::string> channelsCalled(db::Connection& conn, const std::string& orgId, const std::string& folded) {
  // Direct-message channels are never matched by name.
  auto st = conn.prepare("SELECT id FROM channels WHERE org_id = ? AND is_dm = 0 AND lower(name) = ?");
  st.bindAll(orgId, folded);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

std::optional<ChannelLabel> channelLabel(db::Connection& conn, const std::string& channelId) {
  auto st = conn.prepare("SELECT name, is_dm FROM channels WHERE id = ?");
  st.bindAll(channelId);
  if (!st.step()) return std::nullopt;
  return ChannelLabel{st.text(0), st.integer(1) != 0};
}

std::optional<std::string> userFullName(db::Connection& conn, const std::string& userId) {
  // trim removes the joining space when either name part is empty.
  auto st = conn.prepare("SELECT trim(first_name || ' ' || last_name) FROM users WHERE id = ?");
  st.bindAll(userId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::optional<std::string> botNameOf(db::Connection& conn, const std::string& messageId) {
  // nullopt both for an unknown id and for a message that is not a bot's.
  auto st = conn.prepare("SELECT bot_name FROM messages WHERE id = ? AND is_bot = 1");
  st.bindAll(messageId);
  if (!st.step()) return std::nullopt;
  return st.optionalText(0);
}

}  // namespace corvane::store
