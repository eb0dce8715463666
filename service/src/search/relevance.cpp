/*
 * Implements corvane_relevance as an FTS5 auxiliary function: a BM25 score over title and body
 * that counts only the phrases standing for typed terms. On the first row of a query,
 * relevanceQueryData computes the shared figures (average length and each term's inverse
 * frequency) and stores them as FTS5 auxdata, and later rows reuse them. readTermGroups maps the
 * leading phrases of the match expression to typed terms, so a prefix spelled out as several OR'd
 * words acts as one term. registerRelevanceFunction fetches the fts5_api through SQLite's
 * pointer-passing query and adds the function to a connection.
 */
#include "search/relevance.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::search {

namespace {

// The text columns of search_text; the scope column follows them.
constexpr int kRelevanceTextColumns = 2;
// These are the constants FTS5's bm25() uses, so scores agree with it.
constexpr double kBm25K1 = 1.2;
constexpr double kBm25B = 0.75;

// What stays the same for every row of one query: computed on the first row.
struct RelevanceQueryData {
  // This is the total number of title and body tokens divided by the row count.
  double averageLength = 0;
  // Maps each phrase index to a term index. For example, groups {1,3} give {0,1,1,1}, and later
  // phrases (the scope) have no entry.
  std::vector<int> termOfPhrase;         // per phrase of the terms
  std::vector<double> inverseFrequency;  // per term
  std::vector<double> frequency;         // per term, reused for each row
};

// FTS5 calls this once for each row that holds the phrase.
int countRelevanceHit(const Fts5ExtensionApi*, Fts5Context*, void* count) {
  ++*static_cast<sqlite3_int64*>(count);
  return SQLITE_OK;
}

int collectRelevanceHit(const Fts5ExtensionApi* api, Fts5Context* fts, void* rows) {
  static_cast<std::vector<sqlite3_int64>*>(rows)->push_back(api->xRowid(fts));
  return SQLITE_OK;
}

// Entries holding any phrase of one term: a prefix spelled out as several
// words counts each entry once, as the prefix itself would.
int termHits(const Fts5ExtensionApi* api, Fts5Context* fts, int firstPhrase, int phrases, sqlite3_int64& hits) {
  // A single phrase is counted directly, with no need to collect row ids.
  if (phrases == 1) return api->xQueryPhrase(fts, firstPhrase, &hits, countRelevanceHit);
  std::vector<sqlite3_int64> rows;
  for (int p = firstPhrase; p < firstPhrase + phrases; ++p) {
    if (int rc = api->xQueryPhrase(fts, p, &rows, collectRelevanceHit); rc != SQLITE_OK) return rc;
  }
  std::sort(rows.begin(), rows.end());
  // The duplicates removed here are entries that hold several spelled-out words of the same
  // prefix.
  hits = std::unique(rows.begin(), rows.end()) - rows.begin();
  return SQLITE_OK;
}

// The phrases standing for each typed term: an integer n for n terms of one
// phrase each, or a text of counts ("1 3": the second term is three phrases).
bool readTermGroups(sqlite3_value* value, int phraseCount, std::vector<int>& groups) {
  if (sqlite3_value_type(value) == SQLITE_INTEGER) {
    const int n = sqlite3_value_int(value);
    if (n < 0) return false;
    // Capping at phraseCount keeps the groups from reaching past the phrases the query has.
    groups.assign(static_cast<std::size_t>(std::min(n, phraseCount)), 1);
    return true;
  }
  if (sqlite3_value_type(value) != SQLITE_TEXT) return false;
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) return false;
  int total = 0;
  int current = -1;
  // Example: "1 3" gives groups {1,3}. Zero counts are skipped, any character other than a digit
  // or a space rejects the text, and empty text gives no groups and so a score of 0.
  for (const char* c = text;; ++c) {
    if (*c >= '0' && *c <= '9') {
      current = (current < 0 ? 0 : current * 10) + (*c - '0');
      // Checking each digit against phraseCount also keeps current from overflowing.
      if (current > phraseCount) return false;
      continue;
    }
    if (*c != ' ' && *c != '\0') return false;
    if (current > 0) {
      groups.push_back(current);
      total += current;
      if (total > phraseCount) return false;
    }
    current = -1;
    if (*c == '\0') break;
  }
  return true;
}

int relevanceQueryData(const Fts5ExtensionApi* api, Fts5Context* fts, const std::vector<int>& groups,
                       RelevanceQueryData*& out) {
  // Slot 0 holds the figures from an earlier row of the same query.
  out = static_cast<RelevanceQueryData*>(api->xGetAuxdata(fts, 0));
  if (out) return SQLITE_OK;
  auto data = std::make_unique<RelevanceQueryData>();
  sqlite3_int64 rows = 0;
  int rc = api->xRowCount(fts, &rows);
  sqlite3_int64 tokens = 0;
  for (int column = 0; rc == SQLITE_OK && column < kRelevanceTextColumns; ++column) {
    sqlite3_int64 columnTokens = 0;
    rc = api->xColumnTotalSize(fts, column, &columnTokens);
    tokens += columnTokens;
  }
  if (rc != SQLITE_OK) return rc;
  // An empty table leaves the average at 0, which makes lengthNorm 0 below.
  data->averageLength = rows > 0 ? static_cast<double>(tokens) / static_cast<double>(rows) : 0;
  int firstPhrase = 0;
  for (std::size_t term = 0; term < groups.size(); ++term) {
    sqlite3_int64 hits = 0;
    rc = termHits(api, fts, firstPhrase, groups[term], hits);
    if (rc != SQLITE_OK) return rc;
    // Words in more than half of the entries would score below zero; like
    // bm25(), they keep a tiny positive weight instead.
    const double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    data->inverseFrequency.push_back(idf <= 0.0 ? 1e-6 : idf);
    data->termOfPhrase.insert(data->termOfPhrase.end(), static_cast<std::size_t>(groups[term]), static_cast<int>(term));
    firstPhrase += groups[term];
  }
  data->frequency.assign(groups.size(), 0.0);
  out = data.get();
  // Ownership passes to FTS5, which runs the deleter when the query ends.
  rc = api->xSetAuxdata(fts, data.release(), [](void* p) { delete static_cast<RelevanceQueryData*>(p); });
  if (rc != SQLITE_OK) out = nullptr;  // xSetAuxdata frees it on failure
  return rc;
}

void relevanceFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
                       sqlite3_value** argv) {
  std::vector<int> groups;
  // FTS5 consumes the search_text argument itself, so argv holds only terms.
  if (argc != 1 || !readTermGroups(argv[0], api->xPhraseCount(fts), groups)) {
    sqlite3_result_error(context, "corvane_relevance(search_text, terms): terms is a count or a text of counts", -1);
    return;
  }
  RelevanceQueryData* data = nullptr;
  int rc = relevanceQueryData(api, fts, groups, data);
  int instances = 0;
  if (rc == SQLITE_OK) {
    // The per-term counts are shared across rows, so they start at zero for each row.
    std::fill(data->frequency.begin(), data->frequency.end(), 0.0);
    rc = api->xInstCount(fts, &instances);
  }
  const int termPhrases = static_cast<int>(data ? data->termOfPhrase.size() : 0);
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    // Hits on scope phrases, or in the scope column, add nothing.
    if (rc == SQLITE_OK && phrase < termPhrases && column < kRelevanceTextColumns) {
      data->frequency[static_cast<std::size_t>(data->termOfPhrase[static_cast<std::size_t>(phrase)])] += 1.0;
    }
  }
  int length = 0;
  for (int column = 0; rc == SQLITE_OK && column < kRelevanceTextColumns; ++column) {
    int columnLength = 0;
    rc = api->xColumnSize(fts, column, &columnLength);
    length += columnLength;
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  const double lengthNorm = data->averageLength > 0 ? static_cast<double>(length) / data->averageLength : 0;
  double score = 0.0;
  for (std::size_t t = 0; t < data->frequency.size(); ++t) {
    const double f = data->frequency[t];
    // With f=2, idf=1.224 and lengthNorm=1, the term adds 1.224*4.4/3.2 ≈ 1.683. A term with f=0
    // adds nothing.
    score += data->inverseFrequency[t] * ((f * (kBm25K1 + 1.0)) / (f + kBm25K1 * (1 - kBm25B + kBm25B * lengthNorm)));
  }
  // The score is negated so that better matches sort first in ascending order, as with bm25().
  sqlite3_result_double(context, -1.0 * score);
}

fts5_api* fts5ApiOf(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* raw = nullptr;
  // Binding a pointer of type "fts5_api_ptr" to SELECT fts5(?1) is how SQLite hands out the FTS5
  // API. If the statement cannot be prepared, api stays null.
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  sqlite3_bind_pointer(raw, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  // Stepping the statement writes the API address into api.
  sqlite3_step(raw);
  return api;
}

}  // namespace

void registerRelevanceFunction(sqlite3* db) {
  fts5_api* api = fts5ApiOf(db);
  if (api == nullptr || api->iVersion < 2 ||
      api->xCreateFunction(api, "corvane_relevance", nullptr, relevanceFunction, nullptr) != SQLITE_OK) {
    throw db::DbError(std::string("register corvane_relevance: ") + sqlite3_errmsg(db));
  }
}

}  // namespace corvane::search
