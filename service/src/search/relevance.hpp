#pragma once

// How well an entry of the search index matches, for ORDER BY:
//
//   corvane_relevance(search_text, termPhrases)
//
// The Okapi BM25 score FTS5's own bm25() gives (k1 = 1.2, b = 0.75, every
// column weighing 1, smaller is better), counted over the text columns only
// (title and body) and the first `termPhrases` phrases of the query: the
// scope column and the phrases that select it (channel, author, has:) narrow
// the search without moving any entry up or down.

struct sqlite3;

namespace corvane::search {

// Registers corvane_relevance on a connection; throws db::DbError on failure.
void registerRelevanceFunction(sqlite3* db);

}  // namespace corvane::search
