/*
 * Extracts http and https addresses from message HTML. Each address is cut at the first quote,
 * angle bracket, whitespace, bar or backtick, "&amp;" is turned back into "&", and trailing
 * sentence punctuation is trimmed. Each address is kept once, in first-seen order.
 */
#include "assistant/links.hpp"

#include <algorithm>

namespace corvane::assistant {

namespace {

bool endsAddress(char c) {
  return c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\n' || c == '\r' || c == '\t' ||
         c == '|' || c == '`';
}

std::string decodedAmpersands(std::string url) {
  // Each "&amp;" is decoded once, because the search resumes after the new "&"; so "&amp;amp;"
  // becomes "&amp;" rather than "&".
  for (auto at = url.find("&amp;"); at != std::string::npos; at = url.find("&amp;", at + 1)) url.replace(at, 5, "&");
  return url;
}

}  // namespace

std::vector<std::string> linksIn(std::string_view html) {
  std::vector<std::string> links;
  std::size_t i = 0;
  while (true) {
    const auto http = html.find("http://", i);
    const auto https = html.find("https://", i);
    // npos is the largest size_t, so min picks whichever scheme appears first, and it is npos only
    // when neither appears.
    const auto at = std::min(http, https);
    if (at == std::string_view::npos) break;
    std::size_t end = at;
    while (end < html.size() && !endsAddress(html[end])) ++end;
    i = end;
    std::string url = decodedAmpersands(std::string(html.substr(at, end - at)));
    while (!url.empty() && std::string_view(".,;:!?)").find(url.back()) != std::string_view::npos) url.pop_back();
    // An entity left in the address ("&lt;", "&quot;") means it was cut from markup we cannot trust.
    if (url.find('&') != std::string::npos && url.find(';') != std::string::npos) continue;
    const auto schemeEnd = url.find("://") + 3;
    if (url.size() <= schemeEnd) continue;
    if (std::find(links.begin(), links.end(), url) == links.end()) links.push_back(std::move(url));
  }
  return links;
}

}  // namespace corvane::assistant
