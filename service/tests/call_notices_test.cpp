/*
 * Checks the texts that calls post as chat notices. `formatCallDuration` turns a second count into
 * an hours/minutes/seconds label. `callNoticeText` builds each notice, sometimes with such a
 * label. The second test runs every generated text through the interface's recognition patterns.
 * It checks that each text lands on the intended kind and captures the expected group.
 */
#include <gtest/gtest.h>

#include <regex>

#include "chat_api/messages_call_notices.hpp"

namespace corvane::testing {
namespace {

using chat_api::CallNotice;

// Zero and negative counts give no label. From one minute up, the minutes and seconds are always
// shown, even when zero. Hours do not roll over into days: 90061 gives "25h 1m 1s".
TEST(CallNotices, DurationLabels) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, ""}, {-5, ""}, {42, "42s"}, {60, "1m 0s"}, {240, "4m 0s"},
      {3600, "1h 0m 0s"}, {3725, "1h 2m 5s"}, {90061, "25h 1m 1s"},
  };
  for (const auto& [seconds, label] : cases) EXPECT_EQ(chat_api::formatCallDuration(seconds), label) << seconds;
}

// The interface recognises notices by these whole-text patterns (tried in this
// order, case-insensitively); every text the service writes must land on the
// intended one and carry its duration where it has one.
TEST(CallNotices, TextsMatchTheInterfacePatterns) {
  const auto icase = std::regex::ECMAScript | std::regex::icase;
  // The patterns are tried in order and the first match wins, so each generated text must reach
  // its own kind before any other pattern accepts it.
  const std::vector<std::pair<std::string, std::regex>> patterns{
      {"started", std::regex(R"(^Started an? (audio|video) call\.?$)", icase)},
      {"ended", std::regex(R"(^Call ended(?:\.|\s)*(?:(?:·|-|after)\s*((?:\d+h\s*)?(?:\d+m\s*)?\d+s))?\.?$)", icase)},
      {"declined", std::regex(R"(^(Declined the call|Call declined)\.?$)", icase)},
      {"missed", std::regex(R"(^(Call missed|Missed the call)\.?$)", icase)},
      {"joined", std::regex(R"(^(Joined the call|Call joined)\.?$)", icase)},
      {"left", std::regex(R"(^(Left the call|Call left)\.?$)", icase)},
      {"cancelled", std::regex(R"(^(Cancelled the call|Canceled the call|Call cancelled|Call canceled)\.?$)", icase)},
  };
  struct Expect {
    CallNotice notice;
    std::optional<std::int64_t> seconds;
    std::string kind;
    std::string captured;  // group 1
  };
  // An ended call with no duration or with 0 seconds has an empty label, so nothing is captured.
  // In the other kinds, group 1 is the call kind or the whole phrase.
  const std::vector<Expect> cases{
      {CallNotice::StartedAudio, {}, "started", "audio"},
      {CallNotice::StartedVideo, {}, "started", "video"},
      {CallNotice::Ended, {}, "ended", ""},
      {CallNotice::Ended, 0, "ended", ""},
      {CallNotice::Ended, 240, "ended", "4m 0s"},
      {CallNotice::Ended, 3725, "ended", "1h 2m 5s"},
      {CallNotice::Declined, {}, "declined", "Declined the call"},
      {CallNotice::Missed, {}, "missed", "Call missed"},
      {CallNotice::Joined, {}, "joined", "Joined the call"},
      {CallNotice::Left, {}, "left", "Left the call"},
      {CallNotice::Cancelled, {}, "cancelled", "Call cancelled"},
  };
  for (const auto& c : cases) {
    auto text = chat_api::callNoticeText(c.notice, c.seconds);
    SCOPED_TRACE(text);
    std::string kind;
    std::smatch match;
    for (const auto& [name, re] : patterns) {
      if (std::regex_match(text, match, re)) {
        kind = name;
        break;
      }
    }
    EXPECT_EQ(kind, c.kind);
    // `match` keeps the last match attempt, so on a miss its size is not above one and the
    // captured text reads as "".
    EXPECT_EQ(match.size() > 1 ? match[1].str() : "", c.captured);
  }
}

}  // namespace
}  // namespace corvane::testing
