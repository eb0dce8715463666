#include "store/search.hpp"

#include <nlohmann/json.hpp>

#include "store/channel_access.hpp"

namespace corvane::store {

namespace {

// Conditions shared by both orders; parameters ?2.. as bound by bindSearchScope.
constexpr const char* kSearchScopeSql =
    " e.org_id = ?2"
    " AND ((e.channel_id IS NULL AND e.kind = 'post' AND ?3 = 1)"
    "      OR e.channel_id IN (SELECT value FROM json_each(?4)))"
    " AND (?5 IS NULL OR e.author_id IN (SELECT value FROM json_each(?5)))"
    " AND (?6 = 0 OR e.has_link = 1)"
    " AND (?7 = 0 OR e.has_file = 1)"
    " AND (?8 IS NULL OR e.created_at < ?8)"
    " AND (?9 IS NULL OR e.created_at >= ?9)";

constexpr const char* kSearchColumns =
    "e.id, e.kind, e.source_id, e.channel_id, e.message_id, e.author_id, e.created_at, e.title, e.body";

void bindSearchScope(db::Statement& st, const SearchScope& scope) {
  st.bind(2, scope.orgId);
  st.bind(3, scope.includePosts);
  st.bind(4, nlohmann::json(scope.channelIds).dump());
  if (scope.authorIds) {
    st.bind(5, nlohmann::json(*scope.authorIds).dump());
  } else {
    st.bind(5, nullptr);
  }
  st.bind(6, scope.hasLink);
  st.bind(7, scope.hasFile);
  st.bind(8, scope.beforeMs);
  st.bind(9, scope.afterMs);
}

std::vector<SearchEntry> readSearchEntries(db::Statement& st) {
  std::vector<SearchEntry> rows;
  while (st.step()) {
    rows.push_back({st.integer(0), st.text(1), st.text(2), st.optionalText(3), st.optionalText(4),
                    st.optionalText(5), st.integer(6), st.text(7), st.text(8)});
  }
  return rows;
}

}  // namespace

std::vector<SearchEntry> rankedSearchEntries(db::Connection& conn, const std::string& match,
                                             const SearchScope& scope, int limit, std::int64_t offset) {
  static const std::string sql = std::string("SELECT ") + kSearchColumns +
                                 " FROM search_text JOIN search_entries e ON e.id = search_text.rowid"
                                 " WHERE search_text MATCH ?1 AND" + kSearchScopeSql +
                                 " ORDER BY search_text.rank, e.created_at DESC, e.id DESC LIMIT ?10 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, match);
  bindSearchScope(st, scope);
  st.bind(10, limit);
  st.bind(11, offset);
  return readSearchEntries(st);
}

std::vector<SearchEntry> newestSearchEntries(db::Connection& conn, const SearchScope& scope, int limit,
                                             std::int64_t offset) {
  static const std::string sql = std::string("SELECT ") + kSearchColumns +
                                 " FROM search_entries e WHERE ?1 IS NULL AND" + kSearchScopeSql +
                                 " ORDER BY e.created_at DESC, e.id DESC LIMIT ?10 OFFSET ?11";
  auto st = conn.prepare(sql);
  st.bind(1, nullptr);
  bindSearchScope(st, scope);
  st.bind(10, limit);
  st.bind(11, offset);
  return readSearchEntries(st);
}

std::string markedSearchSnippet(db::Connection& conn, const std::string& match, std::int64_t row) {
  auto st = conn.prepare(
      "SELECT snippet(search_text, -1, char(1), char(2), '…', 24) FROM search_text"
      " WHERE search_text MATCH ? AND rowid = ?");
  st.bindAll(match, row);
  return st.step() ? st.text(0) : std::string();
}

std::vector<std::string> readableChannelIdsOf(db::Connection& conn, const std::string& orgId,
                                              const std::string& userId) {
  static const std::string sql =
      "SELECT c.id FROM channels c WHERE c.org_id = ?1 AND " + readableChannelSql("c", "?2");
  auto st = conn.prepare(sql);
  st.bindAll(orgId, userId);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.text(0));
  return ids;
}

std::vector<std::string> membersCalled(db::Connection& conn, const std::string& orgId, const std::string& folded) {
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
  auto st = conn.prepare("SELECT trim(first_name || ' ' || last_name) FROM users WHERE id = ?");
  st.bindAll(userId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

std::optional<std::string> botNameOf(db::Connection& conn, const std::string& messageId) {
  auto st = conn.prepare("SELECT bot_name FROM messages WHERE id = ? AND is_bot = 1");
  st.bindAll(messageId);
  if (!st.step()) return std::nullopt;
  return st.optionalText(0);
}

}  // namespace corvane::store
