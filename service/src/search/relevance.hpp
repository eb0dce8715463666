#pragma once

// How well an entry of the search index matches, for ORDER BY:
//
//   corvane_relevance(search_text, terms)
//
// The Okapi BM25 score FTS5's own bm25() gives (k1 = 1.2, b = 0.75, every
// column weighing 1, smaller is better), counted over the text columns only
// (title and body) and the typed terms only: the scope column and the
// phrases that select it (channel, author, has:) narrow the search without
// moving any entry up or down. `terms` says which leading phrases of the
// query are the typed terms: an integer n (one phrase each), or a text of
// counts such as "1 3" when a term was spelled out as several phrases (a
// prefix as the words of the index that start with it); such a term scores
// exactly as the prefix would: its phrases' matches add up and an entry
// holding several of them counts once for the term's rarity.

struct sqlite3;

namespace corvane::search {

// Registers corvane_relevance on a connection; throws db::DbError on failure.
void registerRelevanceFunction(sqlite3* db);

}  // namespace corvane::search
