// The signed-in user's own account: renaming through PUT /profile and
// changing the password, with what other readers see afterwards.
#include <gtest/gtest.h>

#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Every case runs in order against one server, so each case sees the names stored by the cases
// before it. The checks after the loop depend on the last successful case being the 100-character
// one.
TEST(Profile, ValidatesNamesAndChangesOnlyThem) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  // Each row holds the body sent and the status expected. It also holds either the error text (for
  // a refusal) or the names the answer must show (for a success).
  struct Case {
    std::string name;
    json body;
    int status;
    std::string error;  // for failures
    std::string first, last;  // stored afterwards, for successes
  };
  // Order matters here. The third row is the last one that answers 200, and every row after it is
  // refused. Those rows must therefore leave the repeated "é" and "L" in place for the reads after
  // the loop.
  const std::vector<Case> cases = {
      {"trimmed", {{"firstName", "  Augusta "}, {"lastName", "\tKing "}}, 200, "", "Augusta", "King"},
      {"e-mail and other fields ignored",
       {{"firstName", "Ada"}, {"lastName", "Byron"}, {"email", "other@demo.test"}, {"id", ids::kGrace}},
       200, "", "Ada", "Byron"},
      {"100 characters, counted as characters", {{"firstName", repeat("é", 100)}, {"lastName", "L"}}, 200, "",
       repeat("é", 100), "L"},
      {"101 characters", {{"firstName", repeat("a", 101)}, {"lastName", "L"}}, 400,
       "First name must be 100 characters or fewer", "", ""},
      {"only spaces", {{"firstName", "Ada"}, {"lastName", "   "}}, 400, "Last name is required", "", ""},
      {"empty", {{"firstName", ""}, {"lastName", "L"}}, 400, "First name is required", "", ""},
      {"control character", {{"firstName", "Ada\nBcc: x"}, {"lastName", "L"}}, 400,
       "First name cannot contain control characters", "", ""},
      {"missing", {{"firstName", "Ada"}}, 400, "lastName is required", "", ""},
      {"not a string", {{"firstName", 7}, {"lastName", "L"}}, 400, "firstName must be a string", "", ""},
  };
  for (const auto& c : cases) {
    // All cases share one loop, so the trace tags each failure with its case name.
    SCOPED_TRACE(c.name);
    auto res = server.call("PUT", "/main/profile", c.body, ada);
    // An ASSERT here ends the test on a wrong status. Otherwise the success checks below would
    // read the user fields from an error body.
    ASSERT_EQ(res.status, c.status) << res.body;
    if (c.status != 200) {
      // A refused case is checked only by its error text. The names it left behind are checked
      // once, after the loop.
      EXPECT_EQ(res.json().value("error", ""), c.error);
      continue;
    }
    auto user = res.json().at("user");
    // Id and e-mail stay the caller's own even when the body sent other values, as in the second
    // case.
    EXPECT_EQ(user.at("id"), ids::kAda);
    EXPECT_EQ(user.at("email"), "ada@demo.test");
    EXPECT_EQ(user.at("first_name"), c.first);
    EXPECT_EQ(user.at("last_name"), c.last);
    // The password hash must never appear in the answer.
    EXPECT_FALSE(user.contains("password_hash"));
    // The answer's user must equal what /auth/me returns for the same token. This shows the new
    // names are visible through the session lookup at once.
    EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, ada).json().at("user"), user);
  }

  // Without a token the route answers 401, even though this body would pass validation.
  EXPECT_EQ(server.call("PUT", "/main/profile", json{{"firstName", "A"}, {"lastName", "B"}}).status, 401);
  // A refused change left the last saved names; others see them at once.
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  // This reads ada through another member's token. The users route answers with camelCase keys,
  // while the profile and members answers use snake_case.
  auto seen = server.call("GET", std::string("/main/users/") + ids::kAda, std::nullopt, grace).json().at("user");
  EXPECT_EQ(seen.at("firstName"), repeat("é", 100));
  EXPECT_EQ(seen.at("lastName"), "L");
  auto members = server.call("GET", std::string("/main/orgs/") + ids::kDemoCo + "/members", std::nullopt, grace);
  // `listed` ends true only if ada's member entry exists and carries the stored names. If her
  // entry is missing, it stays false.
  bool listed = false;
  auto list = members.json().at("members");
  for (const auto& m : list) {
    if (m.at("id") == ids::kAda) listed = m.at("first_name") == repeat("é", 100) && m.at("last_name") == "L";
  }
  EXPECT_TRUE(listed) << members.body;
}

// A wrong current password answers 400, not 401, so a client does not take it for a lost session.
// The same token still works, and a fresh login still succeeds, so nothing was changed.
TEST(ChangePassword, WrongCurrentPasswordIsNotASessionFailure) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto res = server.call("POST", "/main/auth/change-password",
                         json{{"currentPassword", "not-the-password"}, {"newPassword", "fresh-secret"}}, ada);
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(res.json().value("error", ""), "Current password is incorrect");
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, ada).status, 200);
  EXPECT_NO_THROW(server.login("ada@demo.test"));
}

// The correct current password is sent each time, so only the length of the new password decides
// the answer.
TEST(ChangePassword, NewPasswordLength) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  struct Case {
    std::string password;
    int status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"12345", 400, "New password must be at least 6 characters"},
      {"", 400, "New password must be at least 6 characters"},
      {repeat("x", 257), 400, "New password must be 256 characters or fewer"},
  };
  for (const auto& c : cases) {
    // The trace shows the byte length (5, 0, 257) rather than the password text itself.
    SCOPED_TRACE(c.password.size());
    auto res = server.call("POST", "/main/auth/change-password",
                           json{{"currentPassword", kDemoPassword}, {"newPassword", c.password}}, ada);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.json().value("error", ""), c.error);
  }
  // A missing currentPassword is refused with 400 even with a valid session.
  EXPECT_EQ(server.call("POST", "/main/auth/change-password", json{{"newPassword", "abcdef"}}, ada).status, 400);
  // A complete body sent without a token answers 401.
  EXPECT_EQ(server.call("POST", "/main/auth/change-password",
                        json{{"currentPassword", kDemoPassword}, {"newPassword", "abcdef"}})
                .status,
            401);
  // None of the refused attempts sent a notice mail. This is checked before the successful change
  // below, which does send one.
  EXPECT_TRUE(server.services().outbox.list("ada@demo.test").empty());
  // Six characters (of any width) are enough.
  EXPECT_EQ(server.call("POST", "/main/auth/change-password",
                        json{{"currentPassword", kDemoPassword}, {"newPassword", repeat("ü", 6)}}, ada)
                .status,
            204);
}

// After the change, the old password no longer signs in and the new one does. The existing token
// keeps working, and exactly one notice mail goes out.
TEST(ChangePassword, ReplacesThePasswordKeepsTheSessionAndMails) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto res = server.call("POST", "/main/auth/change-password",
                         json{{"currentPassword", kDemoPassword}, {"newPassword", "new-secret-1"}}, ada);
  ASSERT_EQ(res.status, 204) << res.body;

  // Signs in with a fresh request that carries no token, and returns only the status.
  auto signIn = [&](const std::string& password) {
    return server.call("POST", "/main/auth/login", json{{"email", "ada@demo.test"}, {"password", password}}).status;
  };
  EXPECT_EQ(signIn(kDemoPassword), 401);
  EXPECT_EQ(signIn("new-secret-1"), 200);
  EXPECT_EQ(server.call("GET", "/main/auth/me", std::nullopt, ada).status, 200);

  auto mails = server.services().outbox.list("ada@demo.test");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].subject, "Your Corvane password was changed");
  // The notice mail must not contain the new password anywhere in its body.
  EXPECT_EQ(mails[0].body.find("new-secret-1"), std::string::npos);
  // The test-only mail route must list the same single mail as the in-process outbox.
  auto viaTestRoute = server.call("GET", "/__test/mail?to=ada@demo.test").json().at("mails");
  ASSERT_EQ(viaTestRoute.size(), 1u);

  // The old password no longer passes as the current one.
  res = server.call("POST", "/main/auth/change-password",
                    json{{"currentPassword", kDemoPassword}, {"newPassword", "another-one"}}, ada);
  // This answers 400, like any wrong current password. The sign-in that follows shows the refused
  // attempt left the new password in force.
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(signIn("new-secret-1"), 200);
}

}  // namespace
}  // namespace corvane::testing
