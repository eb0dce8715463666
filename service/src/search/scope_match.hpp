#pragma once

// The full-text expression a search asks the index (see
// scoped_index_schema.hpp for the scope column). Pure: no database.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "search/query.hpp"
#include "store/search.hpp"

namespace corvane::search {

// Channels are named in the expression only when a search is limited to a
// few (in:, one channel's search): FTS5 walks every list of an OR for each
// match, so naming all the channels a member reads costs more than checking
// each found entry's channel, which is always done as well.
inline constexpr std::size_t kMaxScopeChannelTokens = 4;

// The scope token for an id: `kind` then the id's bytes in hex, one word for
// the tokenizer whatever the id holds.
std::string scopeToken(char kind, std::string_view id);

// The terms limited to the title and body columns (so a typed word never
// matches a scope token), then the scope's tokens where they narrow the
// search. None when the scope cannot match anything (no channel and no posts,
// or an author filter that named nobody).
std::optional<store::SearchMatch> searchMatchOf(const ParsedQuery& query, const store::SearchScope& scope);

// The terms alone, limited to the title and body columns; empty without terms.
std::string textMatchExpression(const ParsedQuery& query);

}  // namespace corvane::search
