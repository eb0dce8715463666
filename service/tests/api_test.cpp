// Request/answer tables against a real service with the demo workspace.
#include <gtest/gtest.h>

#include <functional>

#include "auth/base64url.hpp"
#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// One table row: the request, the expected status, an optional error text and an optional extra
// check on the parsed body.
struct Case {
  std::string name;
  std::string method;
  std::string target;
  std::string token;                // empty: no Authorization header
  // Raw text lets a row send malformed JSON. nullopt sends neither a body nor a Content-Type
  // header.
  std::optional<std::string> body;  // raw text, sent as application/json
  int status;
  // Left empty, the error text is not compared.
  std::string error = {};           // expected `error` text, when set
  std::function<void(const json&)> check = nullptr;
};

// Sends each row's request with headers built from the row. It then checks the status, the error
// text when one is set, that every answer of 400 or above has an error field, and the row's own
// check.
void runCases(TestServer& server, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> headers;
    if (!c.token.empty()) headers["Authorization"] = "Bearer " + c.token;
    if (c.body) headers["Content-Type"] = "application/json";
    auto res = server.request(c.method, c.target, c.body, headers);
    EXPECT_EQ(res.status, c.status) << res.body;
    auto body = res.json();
    if (!c.error.empty()) {
      // ASSERT inside this void function returns from runCases, so a non-object body skips the
      // rest of the table.
      ASSERT_TRUE(body.is_object()) << res.body;
      EXPECT_EQ(body.value("error", ""), c.error);
    }
    if (res.status >= 400) {
      // This applies to every row, including rows that expect no particular text, such as the bare
      // 401s.
      EXPECT_TRUE(body.contains("error")) << "error answers carry an error text: " << res.body;
    }
    // The row's check runs even when the status did not match.
    if (c.check) c.check(body);
  }
}

// Decodes the middle, dot-separated part of a token as base64url JSON. The signature is not
// checked. A failed decode gives null JSON, so the lookups that follow fail the checks.
json claimsOf(const std::string& token) {
  auto first = token.find('.');
  // For "h.p.s", first is 1 and rfind is 3, so the length is 3-1-1 = 1 and the text is "p".
  auto payload = auth::base64urlDecode(token.substr(first + 1, token.rfind('.') - first - 1));
  return payload ? json::parse(*payload) : json();
}

// Returns a check that compares the answer's channel names, in order, with `expected`. The vector
// is captured by value, so the check outlives this call.
std::function<void(const json&)> namesAre(std::vector<std::string> expected) {
  return [expected](const json& body) {
    std::vector<std::string> names;
    for (const auto& c : body.at("channels")) names.push_back(c.at("name"));
    EXPECT_EQ(names, expected);
  };
}

// All rows share one server and run in table order; most of them check validation texts and the
// 405 answer.
TEST(Login, AnswersAndBindsTokens) {
  TestServer server;
  const std::string login = "/main/auth/login";
  runCases(server, {
      {"email trimmed and case-insensitive; bound to the first organization", "POST", login, "",
       R"({"email":"  Ada@Demo.TEST ","password":"corvane-demo"})", 200, "",
       [](const json& b) {
         // An e-mail given in mixed case with spaces resolves to the same user, and the token is
         // bound to DemoCo.
         EXPECT_EQ(b["userId"], ids::kAda);
         EXPECT_EQ(b["orgId"], ids::kDemoCo);
         // The token's sub and orgId claims match the body, and exp lies after iat.
         auto claims = claimsOf(b["token"]);
         EXPECT_EQ(claims["sub"], ids::kAda);
         EXPECT_EQ(claims["orgId"], ids::kDemoCo);
         EXPECT_GT(claims["exp"].get<std::int64_t>(), claims["iat"].get<std::int64_t>());
       }},
      {"explicit workspace selection leaves the organization out", "POST", login, "",
       R"({"email":"ada@demo.test","password":"corvane-demo","explicitWorkspaceSelection":true})",
       200, "",
       [](const json& b) {
         // With explicit selection, both the answer and the token lack an organization. The
         // AccessChecks rows show such a token gets 403 on channels.
         EXPECT_TRUE(b["orgId"].is_null());
         EXPECT_FALSE(claimsOf(b["token"]).contains("orgId"));
       }},
      {"wrong password", "POST", login, "", R"({"email":"ada@demo.test","password":"nope"})", 401,
       "Invalid credentials"},
      {"unknown email", "POST", login, "", R"({"email":"who@demo.test","password":"corvane-demo"})",
       401, "Invalid credentials"},
      {"malformed JSON", "POST", login, "", R"({"email":)", 400, "Malformed JSON body"},
      {"empty body", "POST", login, "", std::nullopt, 400, "Request body must be a JSON object"},
      {"array body", "POST", login, "", "[1,2]", 400, "Request body must be a JSON object"},
      {"missing password", "POST", login, "", R"({"email":"ada@demo.test"})", 400,
       "password is required"},
      {"email of the wrong type", "POST", login, "", R"({"email":42,"password":"x"})", 400,
       "email must be a string"},
      {"selection flag of the wrong type", "POST", login, "",
       R"({"email":"ada@demo.test","password":"corvane-demo","explicitWorkspaceSelection":"yes"})",
       400, "explicitWorkspaceSelection must be a boolean"},
      {"wrong method", "GET", login, "", std::nullopt, 405, "Method not allowed"},
  });
}

// The WebSocket path answers 404 with no expected text, but runCases still requires an error
// field.
TEST(Routing, HealthUnknownRoutesAndMissingTokens) {
  TestServer server;
  runCases(server, {
      {"health", "GET", "/main/health", "", std::nullopt, 200, "",
       [](const json& b) { EXPECT_EQ(b, json({{"ok", true}})); }},
      {"unknown main route", "GET", "/main/nope", "", std::nullopt, 404, "Not found"},
      {"unknown chat route", "GET", "/chat/channels/x/y/z", "", std::nullopt, 404, "Not found"},
      {"websocket path before the realtime module exists", "GET", "/chat/ws", "", std::nullopt, 404},
      {"no token", "GET", "/main/auth/me", "", std::nullopt, 401},
      {"garbage token", "GET", "/main/auth/me", "not-a-token", std::nullopt, 401,
       "Invalid or expired token"},
      {"no token on channels", "GET", "/chat/channels", "", std::nullopt, 401},
  });
}

// `adaUnbound` comes from login with its second argument set to true, and the rows below treat it
// as carrying no organization. ada belongs to both organizations, linus only to DemoCo.
TEST(AccessChecks, MembersOnly) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto adaUnbound = server.login("ada@demo.test", true);
  auto linus = server.login("linus@demo.test");
  const std::string orbit = ids::kOrbitLabs;
  const std::string demo = ids::kDemoCo;
  runCases(server, {
      {"me", "GET", "/main/auth/me", linus, std::nullopt, 200, "",
       [](const json& b) {
         EXPECT_EQ(b["user"]["email"], "linus@demo.test");
         EXPECT_EQ(b["user"]["first_name"], "Linus");
         EXPECT_EQ(b["user"]["last_name"], "Torvalds");
         EXPECT_FALSE(b["user"].contains("password_hash"));
       }},
      {"organization for a member", "GET", "/main/orgs/" + demo, linus, std::nullopt, 200, "",
       [](const json& b) { EXPECT_EQ(b["org"]["name"], "Demo Co"); }},
      {"organization for a non-member", "GET", "/main/orgs/" + orbit, linus, std::nullopt, 403},
      {"members for a non-member", "GET", "/main/orgs/" + orbit + "/members", linus, std::nullopt, 403},
      {"unknown organization", "GET", "/main/orgs/no-such-org", linus, std::nullopt, 404},
      {"members for a member", "GET", "/main/orgs/" + orbit + "/members", ada, std::nullopt, 200, "",
       [](const json& b) {
         // Orbit's members come owner first, with grace ahead of ada.
         ASSERT_EQ(b["members"].size(), 2u);
         EXPECT_EQ(b["members"][0]["id"], ids::kGrace);
         EXPECT_EQ(b["members"][0]["role"], "owner");
         EXPECT_EQ(b["members"][1]["email"], "ada@demo.test");
         EXPECT_EQ(b["members"][1]["first_name"], "Ada");
       }},
      {"switch into a foreign organization", "POST", "/main/auth/switch-org", linus,
       R"({"orgId":")" + orbit + R"("})", 403},
      {"switch without orgId", "POST", "/main/auth/switch-org", linus, "{}", 400, "orgId is required"},
      {"switch with a numeric orgId", "POST", "/main/auth/switch-org", linus, R"({"orgId":7})", 400,
       "orgId must be a string"},
      {"switch into an own organization", "POST", "/main/auth/switch-org", adaUnbound,
       R"({"orgId":")" + orbit + R"("})", 200, "",
       [&](const json& b) {
         // The switch answers with a new token whose orgId claim is the chosen organization.
         EXPECT_EQ(b["orgId"], orbit);
         EXPECT_EQ(claimsOf(b["token"])["orgId"], orbit);
       }},
      {"user organizations", "GET", "/main/user/orgs", ada, std::nullopt, 200, "",
       [](const json& b) {
         // ada's organizations come DemoCo first, where she is owner, then Orbit, where she is a
         // member. Neither needs repair.
         ASSERT_EQ(b["orgs"].size(), 2u);
         EXPECT_EQ(b["orgs"][0], json({{"id", ids::kDemoCo}, {"name", "Demo Co"}, {"role", "owner"}}));
         EXPECT_EQ(b["orgs"][1]["role"], "member");
         EXPECT_EQ(b["repairNeededOrganizations"], json::array());
       }},
      {"access with a plan", "GET", "/main/billing/access", ada, std::nullopt, 200, "",
       [](const json& b) {
         EXPECT_EQ(b["allowed"], true);
         EXPECT_EQ(b["requiresPlanSelection"], false);
       }},
      {"access without an organization", "GET", "/main/billing/access", adaUnbound, std::nullopt,
       200, "",
       [](const json& b) {
         // The whole body must match exactly, with no further fields.
         EXPECT_EQ(b, json({{"allowed", false}, {"requiresPlanSelection", false},
                            {"reason", "no_organization"}}));
       }},
      {"channels need a bound token", "GET", "/chat/channels", adaUnbound, std::nullopt, 403},
      // Linus's own assistant conversation is made by his first listing, so it comes last.
      {"a member sees public channels only", "GET", "/chat/channels", linus, std::nullopt, 200, "",
       namesAre({"general", "random", "engineering", "history", "DM-grace-linus", "assistant"})},
      {"private channel and DM for their members", "GET", "/chat/channels", ada, std::nullopt, 200,
       "", namesAre({"general", "random", "engineering", "assistant", "leadership", "DM-ada-grace",
                     "history", "design"})},
      {"no invitations pending", "GET", "/main/invitations/pending", ada, std::nullopt, 200, "",
       [](const json& b) { EXPECT_EQ(b["invitations"], json::array()); }},
  });
}

// Adds three messages after the highest existing seq in random and marks ada as having read the
// first. It then checks the per-channel fields of her listing.
TEST(Channels, RecordsCarryReadStateAndDmPartner) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  // Two messages from Grace in random after whatever the demo seed put there,
  // one from Ada; Ada has read up to the first of them.
  std::int64_t base = 0;
  {
    auto conn = server.services().db.lock();
    const char* random = ids::kDemoRandom;
    // COALESCE gives 0 when random has no messages, so the new seq values start at 1.
    auto latest = conn->prepare("SELECT COALESCE(MAX(seq), 0) FROM messages WHERE channel_id = ?");
    latest.bindAll(random);
    ASSERT_TRUE(latest.step());
    base = latest.integer(0);
    for (int n = 1; n <= 3; ++n) {
      // Messages 1 and 2 are by grace and 3 by ada, created at 1000, 2000 and 3000 ms.
      conn->prepare("INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) VALUES (?, ?, ?, ?, ?, ?)")
          .bindAll("m-" + std::to_string(n), random, base + n, n == 3 ? ids::kAda : ids::kGrace,
                   "hello " + std::to_string(n), std::int64_t{1000} * n)
          .run();
    }
    // A last_read_at of 5000 ms appears in the listing as the ISO text 1970-01-01T00:00:05.000Z.
    conn->prepare("UPDATE channel_members SET last_read_seq = ?, last_read_at = 5000 WHERE channel_id = ? AND user_id = ?")
        .bindAll(base + 1, random, ids::kAda)
        .run();
  }
  auto res = server.call("GET", "/chat/channels", std::nullopt, ada);
  ASSERT_EQ(res.status, 200);
  auto channels = res.json()["channels"];
  // Indexes 1, 2, 4 and 5 follow ada's channel order as listed in AccessChecks: random,
  // engineering, leadership and DM-ada-grace.
  const auto& random = channels[1];
  EXPECT_EQ(random["name"], "random");
  EXPECT_EQ(random["org_id"], ids::kDemoCo);
  EXPECT_EQ(random["is_public"], true);
  EXPECT_EQ(random["is_dm"], false);
  EXPECT_EQ(random["unread_count"], 1);  // the second; the third is Ada's own
  EXPECT_EQ(random["last_read_seq"], base + 1);
  EXPECT_EQ(random["last_read_at"], "1970-01-01T00:00:05.000Z");
  EXPECT_EQ(random["last_message_id"], "m-3");
  EXPECT_EQ(random["last_message_seq"], base + 3);
  EXPECT_EQ(random["last_message_text"], "hello 3");
  EXPECT_EQ(random["last_message_user_id"], ids::kAda);
  // last_message_timestamp stays a raw millisecond number, while last_read_at is formatted text.
  EXPECT_EQ(random["last_message_timestamp"], 3000);
  // engineering gains no messages here and must show nothing unread.
  EXPECT_EQ(channels[2]["unread_count"], 0);

  const auto& dm = channels[5];
  EXPECT_EQ(dm["is_dm"], true);
  EXPECT_EQ(dm["is_public"], false);
  EXPECT_EQ(dm["dm_other_user_name"], "Grace Hopper");
  EXPECT_EQ(dm["dm_other_user_email"], "grace@demo.test");
  const auto& leadership = channels[4];
  EXPECT_EQ(leadership["is_public"], false);
  // Channels that are not DMs carry no DM partner fields at all.
  EXPECT_FALSE(leadership.contains("dm_other_user_name"));
}

}  // namespace
}  // namespace corvane::testing
