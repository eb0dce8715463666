// The search index below the routes: how a rebuilt index ranks and pages, on
// small fixtures written straight into the database.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "search/query.hpp"
#include "search/scope_match.hpp"
#include "search/search.hpp"
#include "store/search.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

constexpr const char* kOrg = "org-index";
constexpr const char* kReader = "user-reader";
constexpr const char* kLounge = "chan-lounge";
constexpr const char* kOther = "chan-other";

void addWorkspace(db::Connection& conn) {
  conn.prepare("INSERT INTO organizations (id, name, created_at) VALUES (?, 'Index', 0)").bindAll(kOrg).run();
  conn.prepare(
          "INSERT INTO users (id, email, password_hash, first_name, last_name, created_at)"
          " VALUES (?, 'reader@index.test', 'x', 'Rea', 'Der', 0)")
      .bindAll(kReader)
      .run();
  conn.prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'member', 0)")
      .bindAll(kOrg, kReader)
      .run();
  for (const char* channel : {kLounge, kOther}) {
    conn.prepare("INSERT INTO channels (id, org_id, name, is_public, created_at) VALUES (?, ?, ?, 1, 0)")
        .bindAll(channel, kOrg, std::string(channel).substr(5))
        .run();
  }
}

void addMessage(db::Connection& conn, const std::string& id, const char* channel, int seq, const std::string& html,
                std::int64_t createdAt) {
  conn.prepare("INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(id, channel, seq, kReader, html, createdAt)
      .run();
}

// Four words each, so only the count of "kestrel" sets the relevance.
void addRankedFixture(db::Connection& conn) {
  addWorkspace(conn);
  const std::vector<std::pair<std::string, std::string>> lounge{
      {"m1", "kestrel kestrel kestrel moss"}, {"m2", "kestrel moss fern reed"},
      {"m3", "kestrel kestrel fern reed"},    {"m4", "kestrel reed moss fern"},
      {"m5", "kestrel kestrel kestrel fern"},
  };
  int seq = 0;
  for (const auto& [id, text] : lounge) {
    ++seq;
    addMessage(conn, id, kLounge, seq, "<p>" + text + "</p>", 1'000 * seq);
  }
  // Newer and better than all of them, but outside the scope searched.
  addMessage(conn, "m6", kOther, 1, "<p>kestrel kestrel kestrel kestrel</p>", 9'000);
}

std::vector<std::string> sourcesOf(const std::vector<store::SearchEntry>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row.sourceId);
  return ids;
}

TEST(SearchIndex, RanksTheNewestWindowThenListsTheRestNewestFirst) {
  TempDir dir;
  db::Database database(dir.path() / "corvane.db");
  auto conn = database.lock();
  addRankedFixture(*conn);

  const auto query = search::parseQuery("kestrel");
  store::SearchScope scope;
  scope.orgId = kOrg;
  scope.channelIds = {kLounge};
  const auto scoped = *search::searchMatchOf(query, scope);
  // The same search when the channels are too many to name in the expression:
  // the entries' own channel check must give the same answer.
  const store::SearchMatch textOnly{search::textMatchExpression(query), "1"};
  ASSERT_NE(scoped.expression, textOnly.expression);

  struct WindowCase {
    int window, limit, offset;
    std::vector<std::string> expected;
  };
  const WindowCase cases[] = {
      // All five ranked: most "kestrel" first, the newer first among equals.
      {5, 10, 0, {"m5", "m1", "m3", "m4", "m2"}},
      {50, 10, 0, {"m5", "m1", "m3", "m4", "m2"}},
      // The newest three ranked, then the rest newest first.
      {3, 10, 0, {"m5", "m3", "m4", "m2", "m1"}},
      // Pages cross from the ranked part into the rest without gap or overlap.
      {3, 2, 0, {"m5", "m3"}},
      {3, 2, 2, {"m4", "m2"}},
      {3, 2, 4, {"m1"}},
      {3, 2, 6, {}},
      {1, 10, 0, {"m5", "m4", "m3", "m2", "m1"}},
  };
  for (const auto* match : {&scoped, &textOnly}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(match->expression + " window " + std::to_string(k.window) + " offset " + std::to_string(k.offset));
      EXPECT_EQ(sourcesOf(store::rankedSearchEntries(*conn, *match, scope, k.window, k.limit, k.offset)), k.expected);
    }
  }
}

TEST(SearchIndex, RelevanceIsBm25OfTheTextAlone) {
  TempDir dir;
  db::Database database(dir.path() / "corvane.db");
  auto conn = database.lock();
  addRankedFixture(*conn);
  conn->prepare("INSERT INTO posts (id, org_id, author_id, title, content, created_at, updated_at) VALUES"
                " ('p1', ?1, ?2, 'Kestrel fern survey', '<p>reed kestrel counts</p>', 500, 500),"
                " ('p2', ?1, ?2, 'Moss', '<p>kestrels and a kestrel</p>', 600, 600)")
      .bindAll(kOrg, kReader)
      .run();
  // The same text in a table of title and body only, ranked by FTS5's bm25().
  conn->execScript(
      "CREATE VIRTUAL TABLE text_only USING fts5(title, body, tokenize='unicode61 remove_diacritics 2');"
      "INSERT INTO text_only (rowid, title, body) SELECT id, title, body FROM search_entries;");

  store::SearchScope scope;
  scope.orgId = kOrg;
  scope.channelIds = {kLounge, kOther};
  scope.includePosts = true;
  scope.authorIds = std::vector<std::string>{kReader};
  // A prefix of four letters or more is searched as the words it stands for,
  // and must score as the prefix does.
  const auto kestWords = store::indexWordsStartingWith(*conn, "kest", search::kMaxSpelledOutWords + 1);
  EXPECT_EQ(kestWords, (std::vector<std::string>{"kestrel", "kestrels"}));
  for (const char* typed : {"kestrel", "kestrel fe", "\"kestrel kestrel\" moss", "reed kestrel", "survey", "moss Kest",
                            "kest", "kestrel kestr"}) {
    SCOPED_TRACE(typed);
    const auto query = search::parseQuery(typed);
    std::vector<std::string> prefixWords;
    if (auto prefix = search::expandablePrefix(query)) {
      prefixWords = store::indexWordsStartingWith(*conn, *prefix, search::kMaxSpelledOutWords + 1);
    }
    const auto match = *search::searchMatchOf(query, scope, prefixWords);
    std::map<std::int64_t, double> expected;
    auto plain = conn->prepare("SELECT rowid, bm25(text_only) FROM text_only WHERE text_only MATCH ?");
    plain.bindAll(search::matchExpression(query));
    while (plain.step()) expected[plain.integer(0)] = plain.real(1);
    std::map<std::int64_t, double> scored;
    auto ours = conn->prepare(
        "SELECT rowid, corvane_relevance(search_text, ?2) FROM search_text WHERE search_text MATCH ?1");
    ours.bindAll(match.expression, match.termGroups);
    while (ours.step()) scored[ours.integer(0)] = ours.real(1);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(scored.size(), expected.size());
    for (const auto& [row, score] : expected) {
      ASSERT_TRUE(scored.count(row)) << row;
      EXPECT_DOUBLE_EQ(scored[row], score) << row;
    }
  }
}

TEST(SearchIndex, MigrationRebuildsTheIndexOfAnExistingDatabase) {
  TempDir dir;
  const auto file = dir.path() / "corvane.db";
  {
    // A database made before the index was rebuilt, with entries in it.
    db::Connection conn(file);
    conn.execScript("CREATE TABLE schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
    for (const auto& m : db::migrations()) {
      if (m.version > 18) break;
      conn.execScript(m.sql);
      conn.prepare("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, 0)").bindAll(m.version, m.name).run();
    }
    addWorkspace(conn);
    // Written newest first, so the old ids run against time; three words
    // each, so relevance ties and recency decides.
    addMessage(conn, "late", kLounge, 2, "<p><a href=\"https://birds.test\">heron at dusk</a></p>", 5'000);
    addMessage(conn, "early", kLounge, 1, "<p>heron at dawn</p>", 1'000);
    addMessage(conn, "gone", kOther, 1, "<p>heron gone</p>", 3'000);
    conn.execScript("UPDATE messages SET deleted_at = 4000 WHERE id = 'gone'");
  }
  db::Database database(file);  // migrates
  auto conn = database.lock();
  {
    auto version = conn->prepare("SELECT MAX(version) FROM schema_version");
    ASSERT_TRUE(version.step());
    EXPECT_GE(version.integer(0), 19);
  }
  conn->execScript("INSERT INTO search_text(search_text) VALUES ('integrity-check')");

  auto ids = conn->prepare("SELECT source_id FROM search_entries ORDER BY id");
  std::vector<std::string> byId;
  while (ids.step()) byId.push_back(ids.text(0));
  EXPECT_EQ(byId, (std::vector<std::string>{"early", "late"}));

  auto found = [&](const std::string& q) {
    std::vector<std::string> out;
    for (const auto& hit : search::searchWorkspace(*conn, kReader, kOrg, q, 10).hits) out.push_back(hit.id);
    return out;
  };
  EXPECT_EQ(found("heron"), (std::vector<std::string>{"late", "early"}));
  EXPECT_EQ(found("heron has:link"), std::vector<std::string>{"late"});
  EXPECT_EQ(found("in:lounge"), (std::vector<std::string>{"late", "early"}));
  EXPECT_TRUE(found("in:other").empty());

  // Later writes land in the rebuilt index in time order, wherever they come from.
  addMessage(*conn, "middle", kLounge, 3, "<p>heron at noon</p>", 3'000);
  EXPECT_EQ(found("heron before:1970-01-02"), (std::vector<std::string>{"late", "middle", "early"}));
  EXPECT_EQ(found("heron noon"), std::vector<std::string>{"middle"});
}

}  // namespace
}  // namespace corvane::testing
