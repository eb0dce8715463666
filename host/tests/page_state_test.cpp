#include "core/page_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"
#include "test_log.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::slurp;
using test::spit;

constexpr std::int64_t kNow = 1'800'000'000'000;

class PageStateTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "page-state.json"; }
  test::TempDir dir_;
  Logger log_;
};

TEST_F(PageStateTest, ARestartGetsBackSessionStorageAndLastingCookies) {
  {
    PageState state(file(), log_);
    state.load();
    ASSERT_TRUE(state.update(R"({"session": {"checkoutSessionId": "cs_1", "corvane.github.installState": "{}"}})", kNow));
    ASSERT_TRUE(state.update(R"({"cookies": {
        "sidebar_state": {"value": "false", "expires": 1800604800000},
        "for_this_run": {"value": "1", "expires": null}}})",
                             kNow));
    // Within the run the session cookie is there too.
    EXPECT_EQ(state.snapshot(kNow)["cookies"].size(), 2u);
  }
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  PageState restarted(file(), log_);
  restarted.load();
  EXPECT_EQ(restarted.snapshot(kNow),
            (json{{"session", {{"checkoutSessionId", "cs_1"}, {"corvane.github.installState", "{}"}}},
                  {"cookies", {{"sidebar_state", {{"value", "false"}, {"expires", 1800604800000}}}}}}));
  // A week later the cookie has expired.
  EXPECT_TRUE(restarted.snapshot(1800604800000)["cookies"].empty());
}

TEST_F(PageStateTest, EachUpdateReplacesOnlyWhatItNames) {
  PageState state(file(), log_);
  ASSERT_TRUE(state.update(R"({"session": {"a": "1"}, "cookies": {"c": {"value": "x", "expires": 1900000000000}}})", kNow));
  ASSERT_TRUE(state.update(R"({"session": {}})", kNow));
  const auto snapshot = state.snapshot(kNow);
  EXPECT_TRUE(snapshot["session"].empty());
  EXPECT_EQ(snapshot["cookies"]["c"]["value"], "x");
  // An expired cookie in an update is dropped at once.
  ASSERT_TRUE(state.update(R"({"cookies": {"c": {"value": "x", "expires": 1000}}})", kNow));
  EXPECT_TRUE(state.snapshot(kNow)["cookies"].empty());
}

TEST_F(PageStateTest, RefusesMalformedUpdatesAndKeepsWhatItHad) {
  PageState state(file(), log_);
  ASSERT_TRUE(state.update(R"({"session": {"keep": "me"}})", kNow));
  const std::string saved = slurp(file());
  const std::string oversized = R"({"session": {"big": ")" + std::string(kMaxPageStateBytes, 'x') + R"("}})";
  const struct {
    std::string message;
    std::string error;
  } cases[] = {
      {"not json", "the page state must be a JSON object"},
      {"[1, 2]", "the page state must be a JSON object"},
      {"{}", "the page state names neither session nor cookies"},
      {R"({"session": ["a"]})", "\"session\" must be an object"},
      {R"({"session": {"n": 1}})", "session storage values must be strings"},
      {R"({"cookies": {"c": "x"}})", "a cookie needs a text value"},
      {R"({"cookies": {"c": {"value": "x", "expires": "tomorrow"}}})",
       "a cookie's expiry must be a time in milliseconds or null"},
      // A bad cookie jar also stops the session part of the same update.
      {R"({"session": {}, "cookies": {"c": {}}})", "a cookie needs a text value"},
      {oversized, "the page state is larger than 5 MiB"},
  };
  for (const auto& c : cases) {
    const auto result = state.update(c.message, kNow);
    ASSERT_FALSE(result) << c.message.substr(0, 60);
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(state.snapshot(kNow)["session"], (json{{"keep", "me"}}));
  EXPECT_EQ(slurp(file()), saved);
}

TEST_F(PageStateTest, AnUnreadableFileIsSetAsideAndTheAppStartsClean) {
  spit(file(), R"({"session": {"n": 1}})");
  const auto captured = test::capture(log_);
  PageState state(file(), log_);
  state.load();
  EXPECT_EQ(state.snapshot(kNow), (json{{"session", json::object()}, {"cookies", json::object()}}));
  EXPECT_EQ(slurp(fs::path(file()).concat(".bad")), R"({"session": {"n": 1}})");
  EXPECT_TRUE(captured->contains(LogLevel::Warn, "could not be read"));
  // The next change writes a fresh file.
  ASSERT_TRUE(state.update(R"({"session": {"a": "b"}})", kNow));
  PageState again(file(), log_);
  again.load();
  EXPECT_EQ(again.snapshot(kNow)["session"], (json{{"a", "b"}}));
}

}  // namespace
}  // namespace corvane
