/*
 * Builds the store::SearchMatch for a parsed query within a scope. It holds an FTS5 expression
 * over title and body for the typed terms, AND-ed with groups on the scope column for places,
 * authors and has: flags, plus the termGroups text that tells corvane_relevance which leading
 * phrases are terms. Ids become scope tokens by hex encoding, so any id reads as one alphanumeric
 * token. When prefixWords is given, the last term is spelled out as an OR of those words instead
 * of a prefix query.
 */
#include "search/scope_match.hpp"

#include <cctype>

namespace corvane::search {

namespace {

void appendScopeGroup(std::string& out, const std::string& group) {
  if (group.empty()) return;
  // Groups are joined with AND, and an empty group adds nothing.
  if (!out.empty()) out += " AND ";
  out += "scope: (" + group + ")";
}

void appendScopeAlternative(std::string& group, const std::string& token) {
  if (!group.empty()) group += " OR ";
  group += token;
}

std::string quotedMatchTerm(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes are doubled in the same way matchExpression does it.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The terms with the last one, a prefix, as the alternatives of `prefixWords`.
std::string spelledOutTerms(const ParsedQuery& query, const std::vector<std::string>& prefixWords,
                            std::string& groups) {
  std::string terms;
  for (std::size_t i = 0; i + 1 < query.terms.size(); ++i) {
    // FTS5 reads two phrases side by side as AND, but not a phrase beside a group.
    terms += quotedMatchTerm(query.terms[i].text) + " AND ";
    // Each plain term is one phrase. For example, red with prefix words {cab, cat} gives {title
    // body}: ("red" AND ("cab" OR "cat")) and groups "1 2".
    groups += "1 ";
  }
  std::string alternatives;
  for (const auto& word : prefixWords) {
    if (!alternatives.empty()) alternatives += " OR ";
    alternatives += quotedMatchTerm(word);
  }
  groups += std::to_string(prefixWords.size());
  return "{title body}: (" + terms + "(" + alternatives + "))";
}

}  // namespace

std::string scopeToken(char kind, std::string_view id) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string token(1, kind);
  // Example: kind 'c' and the id bytes 0x61 0x62 give "c6162".
  for (unsigned char c : id) {
    token += kHexDigits[c >> 4];
    token += kHexDigits[c & 15];
  }
  return token;
}

std::string textMatchExpression(const ParsedQuery& query, const std::vector<std::string>& prefixWords) {
  if (!prefixWords.empty() && !query.terms.empty()) {
    std::string groups;
    // The groups text is not needed here and is discarded.
    return spelledOutTerms(query, prefixWords, groups);
  }
  auto terms = matchExpression(query);
  // With no terms the result is empty, so searchMatchOf can match on scope alone.
  return terms.empty() ? terms : "{title body}: (" + terms + ")";
}

std::optional<std::string> expandablePrefix(const ParsedQuery& query) {
  if (query.terms.empty() || query.terms.back().phrase) return std::nullopt;
  const auto& word = query.terms.back().text;
  // Shorter prefixes have their own lists in the index (prefix='2 3').
  if (word.size() < kMinSpelledOutPrefix) return std::nullopt;
  std::string folded;
  for (char c : word) {
    // A word with other characters is not spelled out and stays an FTS5 prefix.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

std::optional<store::SearchMatch> searchMatchOf(const ParsedQuery& query, const store::SearchScope& scope,
                                                const std::vector<std::string>& prefixWords) {
  // With no place to search, or an author list that is empty, nothing can match.
  if (scope.channelIds.empty() && !scope.includePosts) return std::nullopt;
  if (scope.authorIds && scope.authorIds->empty()) return std::nullopt;
  std::string scopePart;
  const std::size_t placeCount = scope.channelIds.size() + (scope.includePosts ? 1 : 0);
  // With more places than kMaxScopeChannelTokens, no place group goes into the expression.
  if (placeCount <= kMaxScopeChannelTokens) {
    std::string places;
    for (const auto& id : scope.channelIds) appendScopeAlternative(places, scopeToken('c', id));
    if (scope.includePosts) appendScopeAlternative(places, scopeToken('p', scope.orgId));
    appendScopeGroup(scopePart, places);
  }
  if (scope.authorIds) {
    std::string authors;
    for (const auto& id : *scope.authorIds) appendScopeAlternative(authors, scopeToken('a', id));
    appendScopeGroup(scopePart, authors);
  }
  if (scope.hasLink) appendScopeGroup(scopePart, "hlink");
  if (scope.hasFile) appendScopeGroup(scopePart, "hfile");

  store::SearchMatch match;
  if (prefixWords.empty() || query.terms.empty()) {
    match.expression = textMatchExpression(query);
    // Each term is one phrase, so three terms give "1 1 1".
    for (std::size_t i = 0; i < query.terms.size(); ++i) match.termGroups += i == 0 ? "1" : " 1";
  } else {
    match.expression = spelledOutTerms(query, prefixWords, match.termGroups);
  }
  // Scope phrases go after the terms, so the term phrases keep the leading phrase numbers that
  // corvane_relevance counts.
  if (!scopePart.empty()) match.expression += (match.expression.empty() ? "" : " AND ") + scopePart;
  return match;
}

}  // namespace corvane::search
