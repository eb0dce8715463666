// How typed search text is read: terms, filters, and what FTS5 is given.
#include <gtest/gtest.h>

#include "search/query.hpp"

namespace corvane::search {
namespace {

// Milliseconds in one UTC day. "after:" a day takes effect from the start of the next day, so the
// expected afterMs is that day's start plus kDay, while "before:" uses the day's own start.
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

// One row of the table: the text typed, the FTS5 expression matchExpression should build from it,
// and the filters parseQuery should pull out. Fields left at their defaults expect no such filter.
struct QueryCase {
  const char* name;
  const char* text;
  const char* match;  // the FTS5 expression
  std::vector<std::string> from = {};
  std::vector<std::string> in = {};
  bool hasLink = false;
  bool hasFile = false;
  std::optional<std::int64_t> beforeMs = std::nullopt;
  std::optional<std::int64_t> afterMs = std::nullopt;
};

TEST(SearchQuery, ReadsTermsAndFilters) {
  // utcDayStart returns an optional that is empty for a bad date, so it is dereferenced here; may1
  // is the first millisecond of that UTC day.
  const auto may1 = *utcDayStart("2024-05-01");
  const QueryCase cases[] = {
      {"words, the last a prefix", "launch pla", R"q("launch" "pla"*)q"},
      {"a phrase is never a prefix", R"q(budget "hiring plan")q", R"q("budget" "hiring plan")q"},
      {"a word after a phrase is", R"q("hiring plan" bud)q", R"q("hiring plan" "bud"*)q"},
      {"from by e-mail, name and @name", "from:Ada@Demo.test from:@grace from:\"Ada Lovelace\" x",
       R"q("x"*)q", {"ada@demo.test", "grace", "ada lovelace"}},
      {"in with and without #", "in:#General in:random", "", {}, {"general", "random"}},
      {"has link and file", "has:link HAS:File notes", R"q("notes"*)q", {}, {}, true, true},
      {"before and after a day", "before:2024-05-01 after:2024-05-01", "", {}, {}, false, false, may1, may1 + kDay},
      {"the tighter date wins", "before:2024-05-02 before:2024-05-01", "", {}, {}, false, false, may1},
      // Whatever is not a filter is searched as words.
      {"unknown has", "has:pdf", R"q("has:pdf"*)q"},
      {"impossible date", "before:2024-02-30", R"q("before:2024-02-30"*)q"},
      {"unknown key", "to:ada", R"q("to:ada"*)q"},
      {"empty value", "from: in:", R"q("from:" "in:"*)q"},
      {"unclosed quote", "\"red kestrel", R"q("red" "kestrel"*)q"},
      {"FTS5 syntax stays text", "NEAR(a b) OR col:x*", R"q("NEAR(a" "b)" "OR" "col:x*"*)q"},
      {"quotes inside a word are doubled", "say\"what", R"q("say""what"*)q"},
      {"punctuation alone is no term", "!!! -- \"  \"", ""},
      {"control characters part words", "a\x01" "b\tc", R"q("a" "b" "c"*)q"},
      {"other scripts are words", "Überweisung 東京", R"q("Überweisung" "東京"*)q"},
  };
  // Every case checks the expression and each filter field together, so a filter that leaks into
  // the words, or a word wrongly read as a filter, fails either way.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto q = parseQuery(c.text);
    EXPECT_EQ(matchExpression(q), c.match);
    EXPECT_EQ(q.from, c.from);
    EXPECT_EQ(q.in, c.in);
    EXPECT_EQ(q.hasLink, c.hasLink);
    EXPECT_EQ(q.hasFile, c.hasFile);
    EXPECT_EQ(q.beforeMs, c.beforeMs);
    EXPECT_EQ(q.afterMs, c.afterMs);
  }
}

TEST(SearchQuery, CalendarDays) {
  EXPECT_EQ(utcDayStart("1970-01-01"), 0);
  EXPECT_EQ(utcDayStart("2024-02-29"), 1709164800000);  // a leap day
  // 2000 is a leap year by the 400-year rule, so the day count up to this date must include its 29
  // February.
  EXPECT_EQ(utcDayStart("2000-03-01"), 951868800000);
  // Each of these must give an empty result: a 29 February outside a leap year, month 13 or 0, a
  // one-digit month, a two-digit year, slashes, and the empty string.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-00-10", "2024-1-01", "24-01-01", "2024/01/01", ""}) {
    EXPECT_FALSE(utcDayStart(bad)) << bad;
  }
}

}  // namespace
}  // namespace corvane::search
