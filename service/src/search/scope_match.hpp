#pragma once

// The full-text expression a search asks the index (see
// scoped_index_schema.hpp for the scope column). Pure: no database.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A last term this long or longer, made of ASCII letters and digits only (one
// word for the tokenizer, folded as it folds), may be spelled out.
inline constexpr std::size_t kMinSpelledOutPrefix = 4;
// Past this many words a prefix stays a prefix.
inline constexpr int kMaxSpelledOutWords = 16;

// The last term, lower-cased, when it is a prefix that may be spelled out as
// the words of the index starting with it.
std::optional<std::string> expandablePrefix(const ParsedQuery& query);

// The terms limited to the title and body columns (so a typed word never
// matches a scope token), then the scope's tokens where they narrow the
// search. With `prefixWords` (all the index's words starting with the last
// term, see expandablePrefix), the last term is searched as those words:
// the same entries, scored the same. None when the scope cannot match
// anything (no channel and no posts, or an author filter that named nobody).
std::optional<store::SearchMatch> searchMatchOf(const ParsedQuery& query, const store::SearchScope& scope,
                                                const std::vector<std::string>& prefixWords = {});

// The terms alone, limited to the title and body columns, the last one
// spelled out as `prefixWords` when given; empty without terms.
std::string textMatchExpression(const ParsedQuery& query, const std::vector<std::string>& prefixWords = {});

}  // namespace corvane::search
