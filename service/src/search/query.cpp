/*
 * Turns what a member typed into a ParsedQuery and then into an FTS5 match string. splitQuery cuts
 * the text into raw tokens: quoted phrases, key:value pairs and bare runs. parseQuery tries each
 * unquoted token as a filter through applyFilter and otherwise splits it into words with addWords.
 * matchExpression then quotes every term, so no character of the input is read as FTS5 syntax, and
 * utcDayStart turns before: and after: dates into UTC-midnight milliseconds.
 */
#include "search/query.hpp"

#include <algorithm>
#include <cctype>

namespace corvane::search {

namespace {

// 86,400,000 ms; utcDayStart also uses it to scale its day count.
constexpr std::int64_t kQueryDayMs = 24LL * 60 * 60 * 1000;

// Control characters part words too: none of them may reach the FTS5 parser.
bool isQuerySpace(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether the tokenizer would find a word in `text`: ASCII letters and digits,
// and any non-ASCII character (letters of other scripts).
bool hasWordCharacter(std::string_view text) {
  // A run of punctuation such as "--" counts as no word and is dropped, since FTS5 would find no
  // token in it.
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || std::isalnum(b) != 0;
  });
}

// quoted marks a standalone "..." token, whose text excludes the quotes.
struct RawToken {
  std::string text;
  bool quoted = false;
  // For "key:value" tokens: where the value starts, and whether it was quoted.
  std::size_t valueAt = std::string::npos;
  bool quotedValue = false;
};

bool isFilterKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"from", "in", "has", "before", "after"};
  auto folded = lowerAscii(key);
  return std::find(std::begin(kKeys), std::end(kKeys), folded) != std::end(kKeys);
}

std::vector<RawToken> splitQuery(std::string_view text) {
  std::vector<RawToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (isQuerySpace(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      auto close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        ++i;  // an unclosed quote: the rest are plain words
        continue;
      }
      // An empty pair "" gives empty text, which parseQuery drops because it holds no word
      // character.
      tokens.push_back({std::string(text.substr(i + 1, close - i - 1)), true});
      i = close + 1;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && !isQuerySpace(text[i])) {
      // key:"a quoted value" keeps its spaces.
      if (text[i] == '"' && i > start && text[i - 1] == ':' && isFilterKey(text.substr(start, i - 1 - start))) {
        auto close = text.find('"', i + 1);
        if (close != std::string_view::npos) {
          // Example: in:"team chat" becomes text "in:team chat" with valueAt 3 and quotedValue
          // true.
          RawToken token{std::string(text.substr(start, i - start)) + std::string(text.substr(i + 1, close - i - 1)),
                         false, i - start, true};
          tokens.push_back(std::move(token));
          i = close + 1;
          // npos tells the push below that this token has already been stored.
          start = std::string_view::npos;
          break;
        }
      }
      ++i;
    }
    if (start != std::string_view::npos) tokens.push_back({std::string(text.substr(start, i - start))});
  }
  return tokens;
}

bool applyFilter(ParsedQuery& query, const RawToken& token) {
  auto colon = token.text.find(':');
  // Returning false sends the token back to plain words. The first colon splits the token, so
  // from:a:b has the value "a:b", and ":x" is never a filter.
  if (colon == std::string::npos || colon == 0) return false;
  auto key = lowerAscii(std::string_view(token.text).substr(0, colon));
  auto value = std::string_view(token.text).substr(colon + 1);
  if (!isFilterKey(key) || value.empty()) return false;
  if (key == "from") {
    // The '@' is stripped only when the value is unquoted, so from:"@x" keeps it.
    if (!token.quotedValue && value.front() == '@') value.remove_prefix(1);
    if (value.empty()) return false;
    query.from.push_back(lowerAscii(value));
    return true;
  }
  if (key == "in") {
    if (!token.quotedValue && value.front() == '#') value.remove_prefix(1);
    if (value.empty()) return false;
    query.in.push_back(lowerAscii(value));
    return true;
  }
  if (key == "has") {
    auto what = lowerAscii(value);
    // The assignment yields true, which is also the return value.
    if (what == "link") return query.hasLink = true;
    if (what == "file") return query.hasFile = true;
    return false;
  }
  // Only before and after reach this point, because every other key has already returned.
  auto day = utcDayStart(value);
  if (!day) return false;
  if (key == "before") {
    // A repeated before: keeps the earliest day, and a repeated after: keeps the latest, so every
    // bound applies at once.
    query.beforeMs = query.beforeMs ? std::min(*query.beforeMs, *day) : *day;
  } else {
    // after:D starts at the midnight that ends D, so entries made on D itself are excluded.
    auto from = *day + kQueryDayMs;
    query.afterMs = query.afterMs ? std::max(*query.afterMs, from) : from;
  }
  return true;
}

// A token can contain spaces only when a key:"quoted value" failed as a filter. For example,
// has:"x y" comes back as the words has:x and y.
void addWords(ParsedQuery& query, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isQuerySpace(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !isQuerySpace(text[i])) ++i;
    auto word = text.substr(start, i - start);
    if (hasWordCharacter(word)) query.terms.push_back({std::string(word), false});
  }
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // FTS5 escapes a quote inside a string by doubling it: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::optional<std::int64_t> utcDayStart(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t len) -> std::optional<int> {
    int n = 0;
    for (std::size_t k = at; k < at + len; ++k) {
      if (std::isdigit(static_cast<unsigned char>(date[k])) == 0) return std::nullopt;
      n = n * 10 + (date[k] - '0');
    }
    return n;
  };
  auto y = number(0, 4);
  auto m = number(5, 2);
  auto d = number(8, 2);
  // Requiring the year to be 1970 or later keeps yy non-negative, so the integer divisions below
  // round down.
  if (!y || !m || !d || *y < 1970 || *m < 1 || *m > 12 || *d < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
  // February 29 is accepted only in leap years.
  if (*d > kDays[*m - 1] + (*m == 2 && leap ? 1 : 0)) return std::nullopt;
  // Days from the civil date (Howard Hinnant's algorithm).
  const int yy = *y - (*m <= 2 ? 1 : 0);
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  const int mp = (*m + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + *d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
  return days * kQueryDayMs;
}

ParsedQuery parseQuery(std::string_view text) {
  ParsedQuery query;
  for (const auto& token : splitQuery(text)) {
    if (token.quoted) {
      // A quoted phrase is kept whole, punctuation included, unless it holds no word character at
      // all.
      if (hasWordCharacter(token.text)) query.terms.push_back({token.text, true});
      continue;
    }
    // Filters are tried first, so a token such as from:x never becomes search text.
    if (applyFilter(query, token)) continue;
    addWords(query, token.text);
  }
  return query;
}

std::string matchExpression(const ParsedQuery& query) {
  std::string out;
  for (std::size_t i = 0; i < query.terms.size(); ++i) {
    const auto& term = query.terms[i];
    if (!out.empty()) out += ' ';
    appendQuoted(out, term.text);
    // Only the last term, when it is not a phrase, becomes a prefix. For example, the terms hello
    // and wor give "hello" "wor"*, and FTS5 reads side-by-side strings as AND.
    if (i + 1 == query.terms.size() && !term.phrase) out += '*';
  }
  return out;
}

}  // namespace corvane::search
