#pragma once

// The SQL functions the search index's triggers call, so that every write to
// messages, replies, posts and files (whoever makes it) updates the index in
// its own transaction.

#include <string>
#include <string_view>

struct sqlite3;

namespace corvane::search {

// What the index holds of a message's HTML: the text a reader sees, with
// control characters turned into spaces (the snippet marks use two of them).
std::string indexText(std::string_view html);

// Registers corvane_search_text(html) and corvane_relevance (relevance.hpp)
// on a connection. Every connection that writes to the database needs them.
void registerIndexFunctions(sqlite3* db);

}  // namespace corvane::search
