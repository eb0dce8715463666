#pragma once

// What a member types into search, read into its parts. Pure: no database,
// no I/O. The text never reaches SQLite as query syntax; matchExpression
// rebuilds it from quoted terms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::search {

struct QueryTerm {
  std::string text;
  bool phrase = false;  // typed in double quotes: the words in this order
};

struct ParsedQuery {
  std::vector<QueryTerm> terms;     // every term must match
  std::vector<std::string> from;    // names or e-mail addresses, lower-cased; any of them
  std::vector<std::string> in;      // channel names without '#', lower-cased; any of them
  bool hasLink = false;
  bool hasFile = false;
  std::optional<std::int64_t> beforeMs;  // created strictly before this instant
  std::optional<std::int64_t> afterMs;   // created at or after this instant

  bool hasFilters() const {
    return !from.empty() || !in.empty() || hasLink || hasFile || beforeMs || afterMs;
  }
  bool empty() const { return terms.empty() && !hasFilters(); }
};

// Reads words, "quoted phrases" and the filters from:, in:, has:link,
// has:file, before: and after: (YYYY-MM-DD, UTC days; after: means from the
// next day on). Anything that does not read as a filter (an unknown key, a
// bad date, an unclosed quote) is taken as plain words, so no text is an error.
ParsedQuery parseQuery(std::string_view text);

// The FTS5 expression for the terms: each one a quoted string (quotes inside
// doubled), the last one a prefix when it is a word. Empty without terms.
std::string matchExpression(const ParsedQuery& query);

// Milliseconds at 00:00 UTC of a YYYY-MM-DD date; none unless it is a real
// calendar date.
std::optional<std::int64_t> utcDayStart(std::string_view date);

}  // namespace corvane::search
