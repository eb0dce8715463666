#include "search/scope_match.hpp"

namespace corvane::search {

namespace {

void appendScopeGroup(std::string& out, const std::string& group) {
  if (group.empty()) return;
  if (!out.empty()) out += " AND ";
  out += "scope: (" + group + ")";
}

void appendScopeAlternative(std::string& group, const std::string& token) {
  if (!group.empty()) group += " OR ";
  group += token;
}

}  // namespace

std::string scopeToken(char kind, std::string_view id) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string token(1, kind);
  for (unsigned char c : id) {
    token += kHexDigits[c >> 4];
    token += kHexDigits[c & 15];
  }
  return token;
}

std::string textMatchExpression(const ParsedQuery& query) {
  auto terms = matchExpression(query);
  return terms.empty() ? terms : "{title body}: (" + terms + ")";
}

std::optional<store::SearchMatch> searchMatchOf(const ParsedQuery& query, const store::SearchScope& scope) {
  if (scope.channelIds.empty() && !scope.includePosts) return std::nullopt;
  if (scope.authorIds && scope.authorIds->empty()) return std::nullopt;
  std::string scopePart;
  const std::size_t placeCount = scope.channelIds.size() + (scope.includePosts ? 1 : 0);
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
  match.expression = textMatchExpression(query);
  match.termPhrases = static_cast<int>(query.terms.size());
  if (!scopePart.empty()) match.expression += (match.expression.empty() ? "" : " AND ") + scopePart;
  return match;
}

}  // namespace corvane::search
