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
constexpr double kBm25K1 = 1.2;
constexpr double kBm25B = 0.75;

// What stays the same for every row of one query: computed on the first row.
struct RelevanceQueryData {
  double averageLength = 0;
  std::vector<double> inverseFrequency;  // per term phrase
  std::vector<double> frequency;         // per term phrase, reused for each row
};

int countRelevanceHit(const Fts5ExtensionApi*, Fts5Context*, void* count) {
  ++*static_cast<sqlite3_int64*>(count);
  return SQLITE_OK;
}

int relevanceQueryData(const Fts5ExtensionApi* api, Fts5Context* fts, int termPhrases, RelevanceQueryData*& out) {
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
  data->averageLength = rows > 0 ? static_cast<double>(tokens) / static_cast<double>(rows) : 0;
  for (int phrase = 0; phrase < termPhrases; ++phrase) {
    sqlite3_int64 hits = 0;
    rc = api->xQueryPhrase(fts, phrase, &hits, countRelevanceHit);
    if (rc != SQLITE_OK) return rc;
    // Words in more than half of the entries would score below zero; like
    // bm25(), they keep a tiny positive weight instead.
    const double idf = std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
    data->inverseFrequency.push_back(idf <= 0.0 ? 1e-6 : idf);
  }
  data->frequency.assign(static_cast<std::size_t>(termPhrases), 0.0);
  out = data.get();
  rc = api->xSetAuxdata(fts, data.release(), [](void* p) { delete static_cast<RelevanceQueryData*>(p); });
  if (rc != SQLITE_OK) out = nullptr;  // xSetAuxdata frees it on failure
  return rc;
}

void relevanceFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int argc,
                       sqlite3_value** argv) {
  if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
    sqlite3_result_error(context, "corvane_relevance(search_text, termPhrases)", -1);
    return;
  }
  const int termPhrases = std::min(sqlite3_value_int(argv[0]), api->xPhraseCount(fts));
  if (termPhrases < 0) {
    sqlite3_result_error(context, "corvane_relevance: negative phrase count", -1);
    return;
  }
  RelevanceQueryData* data = nullptr;
  int rc = relevanceQueryData(api, fts, termPhrases, data);
  int instances = 0;
  if (rc == SQLITE_OK) {
    std::fill(data->frequency.begin(), data->frequency.end(), 0.0);
    rc = api->xInstCount(fts, &instances);
  }
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0;
    int column = 0;
    int offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc == SQLITE_OK && phrase < termPhrases && column < kRelevanceTextColumns) {
      data->frequency[static_cast<std::size_t>(phrase)] += 1.0;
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
  for (std::size_t p = 0; p < data->frequency.size(); ++p) {
    const double f = data->frequency[p];
    score += data->inverseFrequency[p] * ((f * (kBm25K1 + 1.0)) / (f + kBm25K1 * (1 - kBm25B + kBm25B * lengthNorm)));
  }
  sqlite3_result_double(context, -1.0 * score);
}

fts5_api* fts5ApiOf(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &raw, nullptr) != SQLITE_OK) return nullptr;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  sqlite3_bind_pointer(raw, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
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
