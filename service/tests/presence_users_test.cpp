// POST /chat/presence/query and GET /main/users/{id} against the demo workspace.
#include <gtest/gtest.h>

#include <functional>

#include "seed/demo.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Fixed ids for an account and a workspace outside the demo data, so cases can name them before
// addOutsider runs.
const std::string kOutsider = "0e000000-0000-4000-8000-000000000001";
const std::string kOutsiderOrg = "0e000000-0000-4000-8000-000000000002";

// An account that shares no workspace with the demo people.
void addOutsider(TestServer& server) {
  // The lock is held for all three inserts. The outsider gets a copy of ada's stored password
  // hash, so that account's login accepts the same password as ada's.
  auto conn = server.services().db.lock();
  auto hash = conn->prepare("SELECT password_hash FROM users WHERE id = ?");
  hash.bindAll(ids::kAda);
  hash.step();
  conn->prepare("INSERT INTO users (id, email, password_hash, first_name, last_name, created_at) "
                "VALUES (?, 'outsider@elsewhere.test', ?, 'Olive', 'Outsider', 1)")
      .bindAll(kOutsider, hash.text(0))
      .run();
  // The outsider owns a workspace of their own, which gives them something to get a token for, but
  // they share no workspace with anyone in the demo data.
  conn->prepare("INSERT INTO organizations (id, name, plan, created_by, created_at) VALUES (?, 'Elsewhere', 'team', ?, 1)")
      .bindAll(kOutsiderOrg, kOutsider)
      .run();
  conn->prepare("INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES (?, ?, 'owner', 1)")
      .bindAll(kOutsiderOrg, kOutsider)
      .run();
}

TEST(PresenceQuery, ValidatesAndAnswersWorkspaceMembersOnly) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto graceOrbit = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  // This is the token the 403 case uses, for a session that has no workspace.
  auto adaUnbound = server.login("ada@demo.test", true);
  json many = json::array();
  // 251 distinct ids, one over the limit of 250.
  for (int i = 0; i < 251; ++i) many.push_back("user-" + std::to_string(i));
  json padded = many;
  // Removing "user-250" and appending a second "user-0" leaves 251 entries but 250 distinct ids,
  // which must pass. None of these ids are members, so the answer is an empty list.
  padded.erase(padded.begin() + 250);
  padded.push_back("user-0");  // a repeat does not count against the limit

  struct Case {
    std::string name;
    std::string token;
    std::optional<std::string> body;
    int status;
    // When left null, the case checks only the status.
    json users = nullptr;  // expected answer when set
  };
  // Bodies are raw strings so that invalid JSON and a missing body can be sent. In the trimming
  // case, " ada " is trimmed, "" is dropped, the second linus is dropped, and the outsider and
  // "nobody" are not members, so the result keeps first-seen order: linus, then ada. Through Orbit
  // Labs, only ada is a member.
  const std::vector<Case> cases{
      {"no body", ada, std::nullopt, 400},
      {"not JSON", ada, "{oops", 400},
      {"userIds missing", ada, R"({})", 400},
      {"userIds not a list", ada, R"({"userIds":"abc"})", 400},
      {"ids not text", ada, R"({"userIds":[1,2]})", 400},
      {"more than 250 distinct ids", ada, json{{"userIds", many}}.dump(), 400},
      {"250 distinct ids with a repeat", ada, json{{"userIds", padded}}.dump(), 200, json::array()},
      {"empty list", ada, R"({"userIds":[]})", 200, json::array()},
      {"trimmed, deduplicated, order kept, strangers left out", ada,
       json{{"userIds", {ids::kLinus, std::string(" ") + ids::kAda + " ", "", ids::kLinus, kOutsider, "nobody"}}}.dump(),
       200,
       json{{{"userId", ids::kLinus}, {"presence", "offline"}}, {{"userId", ids::kAda}, {"presence", "offline"}}}},
      {"another workspace sees only its own members", graceOrbit,
       json{{"userIds", {ids::kLinus, ids::kAda}}}.dump(), 200,
       json{{{"userId", ids::kAda}, {"presence", "offline"}}}},
      {"no token", "", R"({"userIds":[]})", 401},
      {"token without a workspace", adaUnbound, R"({"userIds":[]})", 403},
  };
  // The outsider is inserted after the case list is built but before any request, so the stranger
  // case meets a real account outside the workspace, not just an unknown id.
  addOutsider(server);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> headers{{"Content-Type", "application/json"}};
    // An empty token sends no Authorization header at all, which must give 401.
    if (!c.token.empty()) headers["Authorization"] = "Bearer " + c.token;
    // request rather than call, so the optional raw body goes out unchanged with the explicit
    // headers.
    auto res = server.request("POST", "/chat/presence/query", c.body, headers);
    EXPECT_EQ(res.status, c.status) << res.body;
    // Every refusal must carry an "error" field in its JSON body.
    if (res.status >= 400) {
      EXPECT_TRUE(res.json().contains("error")) << res.body;
    }
    if (!c.users.is_null()) {
      EXPECT_EQ(res.json()["users"], c.users);
    }
  }
}

TEST(UserProfiles, VisibleToPeopleWhoShareAWorkspace) {
  TestServer server;
  addOutsider(server);
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto adaOrbit = server.tokenFor("ada@demo.test", ids::kOrbitLabs);
  // The outsider logs in to their own workspace, which shares no member with Demo Co.
  auto outsider = server.tokenFor("outsider@elsewhere.test", kOutsiderOrg);
  auto profile = [&](const std::string& token, const std::string& id) {
    return server.call("GET", "/main/users/" + id, std::nullopt, token);
  };

  auto linus = profile(ada, ids::kLinus);
  ASSERT_EQ(linus.status, 200) << linus.body;
  auto u = linus.json()["user"];
  EXPECT_EQ(u["id"], ids::kLinus);
  EXPECT_EQ(u["firstName"], "Linus");
  EXPECT_EQ(u["lastName"], "Torvalds");
  EXPECT_EQ(u["fullName"], "Linus Torvalds");
  EXPECT_EQ(u["email"], "linus@demo.test");
  // The seeded creation time comes back as ISO 8601 UTC with milliseconds.
  EXPECT_EQ(u["createdAt"], "2024-01-01T00:00:00.000Z");
  EXPECT_EQ(u["timezone"], "Europe/Helsinki");
  // Linus has no status in Demo Co, so the key is present and set to null, not left out.
  EXPECT_EQ(u["workspaceStatus"], nullptr);
  EXPECT_TRUE(u.contains("lastSeenAt"));
  // The password hash must not appear under either naming style.
  EXPECT_FALSE(u.contains("password_hash"));
  EXPECT_FALSE(u.contains("passwordHash"));

  // The status belongs to the workspace the caller is looking from.
  auto grace = profile(ada, ids::kGrace).json()["user"];
  EXPECT_EQ(grace["workspaceStatus"],
            json({{"statusText", "In planning meetings"}, {"statusEmoji", "📅"}, {"pauseNotifications", false}}));
  // Looking at the same person from Orbit Labs gives null, because status is kept per workspace.
  EXPECT_EQ(profile(adaOrbit, ids::kGrace).json()["user"]["workspaceStatus"], nullptr);

  EXPECT_EQ(profile(outsider, kOutsider).status, 200);
  // Strangers and unknown ids get the same 404, in both directions between the outsider and the
  // demo people.
  EXPECT_EQ(profile(ada, kOutsider).status, 404);
  EXPECT_EQ(profile(outsider, ids::kAda).status, 404);
  EXPECT_EQ(profile(ada, "no-such-user").status, 404);
  EXPECT_EQ(profile("", ids::kAda).status, 401);

  // Posting counts as being active.
  auto before = util::nowMillis();
  auto posted = server.call("POST", std::string("/chat/channels/") + ids::kDemoGeneral + "/messages",
                            json{{"text", "hi"}}, server.tokenFor("linus@demo.test", ids::kDemoCo));
  ASSERT_EQ(posted.status, 201);
  auto seen = profile(ada, ids::kLinus).json()["user"]["lastSeenAt"];
  ASSERT_TRUE(seen.is_number_integer()) << seen;
  EXPECT_GE(seen.get<std::int64_t>(), before);
}

}  // namespace
}  // namespace corvane::testing
