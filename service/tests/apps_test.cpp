// App integrations against a real service: the consent round trip through
// the simulated providers, the route rules, signed deliveries and what each
// member may see.
#include <gtest/gtest.h>

#include "chat_api/apps_support.hpp"
#include "seed/demo.hpp"
#include "seed/demo_apps.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

constexpr const char* kDesign = ids::kDemoDesign;

// One TestServer and three member tokens are shared by every test in this suite, so connections,
// routes and used consent states written by one test stay in the database for the tests after it.
// That is why each test connects under its own account name, such as "ada-one", "ada-cal" or
// "ada-rail".
class AppsTest : public ::testing::Test {
 protected:
  // Runs once before the first test. All three tokens are bound to the demo company workspace, so
  // the seeded channels and connections resolve for them.
  static void SetUpTestSuite() {
    server_ = new TestServer();
    ada_ = new std::string(server_->tokenFor("ada@demo.test", ids::kDemoCo));
    grace_ = new std::string(server_->tokenFor("grace@demo.test", ids::kDemoCo));
    linus_ = new std::string(server_->tokenFor("linus@demo.test", ids::kDemoCo));
  }
  static void TearDownTestSuite() {
    delete ada_;
    delete grace_;
    delete linus_;
    delete server_;
  }

  static TestServer& server() { return *server_; }
  static const std::string& ada() { return *ada_; }
  static const std::string& grace() { return *grace_; }
  static const std::string& linus() { return *linus_; }

  // The value of `name` in the query or fragment of a redirect.
  static std::string param(const std::string& location, const std::string& name) {
    // Returns an empty string when "name=" does not occur, which lets callers test for a missing
    // parameter with empty().
    auto at = location.find(name + "=");
    if (at == std::string::npos) return "";
    auto start = at + name.size() + 1;
    // The value runs to the next '&' or '#', or to the end of the string. For example, with
    // "/?a=1&token=abc#x" and the name "token", start is just past "token=", end is the '#', and
    // the result is "abc".
    auto end = location.find_first_of("&#", start);
    return location.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  // Records the state issued by install-url, the grant read back from the provider's redirect, and
  // the whole redirect so tests can inspect its other parameters.
  struct Consent {
    std::string state;
    std::string grant;
    std::string location;
  };

  // Starts an install as `token` and consents on the provider's page.
  static Consent consent(const std::string& segment, const std::string& token, const std::string& account,
                         const std::string& decision = "authorize") {
    // The first step asks the service for an install URL. Its state has to appear in a URL that
    // points at the simulated provider's authorize page.
    auto start = server().call("POST", "/chat/apps/" + segment + "/install-url", std::nullopt, token);
    EXPECT_EQ(start.status, 200) << start.body;
    auto state = start.json().at("state").get<std::string>();
    EXPECT_NE(start.json().at("installUrl").get<std::string>().find("/sim/" + segment + "/authorize?state=" + state),
              std::string::npos);
    // The consent page is loaded the way a browser would load it before the form is posted. It
    // must answer 200 for a state the provider issued.
    auto page = server().request("GET", "/sim/" + segment + "/authorize?state=" + state);
    EXPECT_EQ(page.status, 200);
    // The form post carries the state, the provider-side account name and the decision. The
    // simulated provider answers with a 303 redirect back to the interface.
    auto res = server().request("POST", "/sim/" + segment + "/authorize",
                                "state=" + state + "&account=" + account + "&decision=" + decision,
                                {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(res.status, 303) << res.body;
    auto location = res.header("location");
    // Each provider names its grant differently in the redirect: installation_id for GitHub, token
    // for Trello and code for every other segment.
    std::string grant = segment == "github"   ? param(location, "installation_id")
                        : segment == "trello" ? param(location, "token")
                                              : param(location, "code");
    return {state, grant, location};
  }

  // The complete endpoint wants the grant under a field named for its provider (installationId,
  // token or code), next to the state it was issued for.
  static json grantBody(const std::string& segment, const Consent& c) {
    std::string field = segment == "github" ? "installationId" : segment == "trello" ? "token" : "code";
    return json{{"state", c.state}, {field, c.grant}};
  }

  // Runs the whole install: consent with "authorize", then complete, which must answer 201.
  // Returns the new connection's id, or "" when the body has none.
  static std::string connect(const std::string& segment, const std::string& token, const std::string& account) {
    auto c = consent(segment, token, account);
    auto res = server().call("POST", "/chat/apps/" + segment + "/complete", grantBody(segment, c), token);
    EXPECT_EQ(res.status, 201) << res.body;
    return res.json().value("id", "");
  }

  // Asks the simulated provider to emit an event; this call carries no member token. Tests read
  // the "delivered" count from the returned JSON, which is the number of routes the event reached.
  static json sendEvent(const std::string& segment, const json& body) {
    auto res = server().call("POST", "/sim/" + segment + "/events", body);
    EXPECT_EQ(res.status, 200) << res.body;
    return res.json();
  }

  // Counts bot-authored messages in a channel directly in the database while holding the db lock.
  // Comparing the count before and after an event shows whether a delivery posted.
  static std::int64_t botMessages(const std::string& channelId) {
    auto conn = server().services().db.lock();
    auto st = conn->prepare("SELECT COUNT(*) FROM messages WHERE channel_id = ? AND is_bot = 1");
    st.bindAll(channelId);
    st.step();
    return st.integer(0);
  }

  // Inline statics can be defined inside the class. They stay null until SetUpTestSuite runs.
  static inline TestServer* server_ = nullptr;
  static inline std::string* ada_ = nullptr;
  static inline std::string* grace_ = nullptr;
  static inline std::string* linus_ = nullptr;
};

// GitHub returns installation_id and setup_action in the apps view query. Drive returns five
// OAuth-style parameters. Trello returns the token in the fragment and echoes the state as
// trelloState.
TEST_F(AppsTest, ConsentReturnsToTheInterfaceWithEachProvidersParameters) {
  auto github = consent("github", ada(), "ada");
  EXPECT_NE(github.location.find("/?view=apps&installation_id="), std::string::npos) << github.location;
  EXPECT_NE(github.location.find("setup_action=install"), std::string::npos);
  auto drive = consent("google-drive", ada(), "ada");
  for (const char* name : {"code", "state", "scope", "authuser", "prompt"}) {
    EXPECT_FALSE(param(drive.location, name).empty()) << name << " in " << drive.location;
  }
  auto trello = consent("trello", ada(), "ada");
  EXPECT_EQ(param(trello.location, "trelloState"), trello.state);
  EXPECT_NE(trello.location.find("#token="), std::string::npos);
  // A cancelled Trello consent reports a percent-encoded error in the fragment, while a cancelled
  // Vercel consent reports error=access_denied.
  auto cancelled = consent("trello", ada(), "ada", "cancel");
  EXPECT_NE(cancelled.location.find("#error=Token%20request%20rejected"), std::string::npos) << cancelled.location;
  auto refused = consent("vercel", ada(), "ada", "cancel");
  EXPECT_NE(refused.location.find("error=access_denied"), std::string::npos);
  // A state is good for one consent only, and unknown ones get nothing.
  EXPECT_EQ(server().request("GET", "/sim/github/authorize?state=nope").status, 400);
}

TEST_F(AppsTest, CompletingNeedsTheCallersOwnUnusedStateAndItsGrant) {
  // All three consents use the same provider account. The railway state is then expired by setting
  // expires_at to 0 directly in app_install_states.
  auto c = consent("github", ada(), "ada-one");
  auto other = consent("vercel", ada(), "ada-one");
  auto expired = consent("railway", ada(), "ada-one");
  {
    // The lock is scoped to this block, so it is released before the server is called again in
    // runCases.
    auto conn = server().services().db.lock();
    conn->prepare("UPDATE app_install_states SET expires_at = 0 WHERE state = ?").bindAll(expired.state).run();
  }
  // The cases run in order. Every failing case before "the right one" must leave state c unused,
  // and "used" then shows that completing with c a second time fails. The unissued-grant case
  // pairs a valid state with an installationId of "1".
  runCases(server(), {
      {"another member's state", "POST", "/chat/apps/github/complete", grace(), grantBody("github", c), 400},
      {"another provider's state", "POST", "/chat/apps/github/complete", ada(),
       json{{"state", other.state}, {"installationId", "12345678"}}, 400},
      {"a grant that was not issued", "POST", "/chat/apps/github/complete", ada(),
       json{{"state", c.state}, {"installationId", "1"}}, 400},
      {"expired", "POST", "/chat/apps/railway/complete", ada(), grantBody("railway", expired), 400},
      {"the right one", "POST", "/chat/apps/github/complete", ada(), grantBody("github", c), 201,
       [](const json& body) {
         // A successful completion names the consenting provider account and lets the owner manage
         // it. No "sim-" string may appear anywhere in the body, which is how a leaked provider
         // token would show.
         EXPECT_EQ(body.at("externalAccountLogin"), "ada-one");
         EXPECT_TRUE(body.at("canManage").get<bool>());
         EXPECT_FALSE(body.dump().find("sim-") != std::string::npos) << "the provider token leaked";
       }},
      {"used", "POST", "/chat/apps/github/complete", ada(), grantBody("github", c), 400},
  });
  // Reconnecting the same account gives back the same connection.
  auto first = connect("google-calendar", ada(), "ada-cal");
  EXPECT_EQ(connect("google-calendar", ada(), "ada-cal"), first);
}

TEST_F(AppsTest, RouteRules) {
  // The GitHub connection is the seeded one owned by ada. The Drive and Vercel connections are
  // made fresh by grace.
  const std::string github = ids::kAdaGitHubConnection;
  const std::string drive = connect("google-drive", grace(), "grace-drive");
  const std::string vercel = connect("vercel", grace(), "grace-vercel");
  // Builds a valid GitHub route and then overwrites whole keys with those in extra. For example,
  // route({{"events", json::array()}}) keeps installationId, channelId and repositoryIds but sends
  // an empty event list.
  auto route = [&](json extra) {
    json body{{"installationId", github}, {"channelId", ids::kDemoRandom}, {"events", {"push"}}, {"repositoryIds", {"1001"}}};
    for (auto& [k, v] : extra.items()) body[k] = v;
    return body;
  };
  const std::string saveGitHub = "/chat/apps/github/subscriptions";
  // Invalid input gets 400, a channel the owner cannot read or a connection that is not the
  // caller's gets 403, and an id outside reach gets 404. A Drive route accepts five resource keys
  // and refuses six or none.
  runCases(server(), {
      {"no events", "POST", saveGitHub, ada(), route({{"events", json::array()}}), 400},
      {"unknown event", "POST", saveGitHub, ada(), route({{"events", {"deploy"}}}), 400},
      {"a repository the account does not have", "POST", saveGitHub, ada(), route({{"repositoryIds", {"999"}}}), 400},
      {"a direct conversation", "POST", saveGitHub, ada(), route({{"channelId", ids::kDemoDmAdaGrace}}), 400},
      {"the assistant", "POST", saveGitHub, ada(), route({{"channelId", "0d000000-0000-4000-8000-000000000204"}}), 400},
      {"a channel the owner cannot read", "POST", saveGitHub, ada(), route({{"channelId", ids::kDemoDmGraceLinus}}), 403},
      {"a channel of another workspace", "POST", saveGitHub, ada(), route({{"channelId", ids::kOrbitGeneral}}), 404},
      {"another member's connection", "POST", saveGitHub, grace(), route({}), 403},
      {"a route of another connection", "POST", saveGitHub, ada(), route({{"routeId", "0d000000-0000-4000-8000-000000000512"}}), 404},
      {"Drive above five", "POST", "/chat/apps/google-drive/subscriptions", grace(),
       json{{"installationId", drive}, {"channelId", ids::kDemoRandom}, {"events", {"google.workspace.drive.file.v3.added"}},
            {"resourceKeys", {"rk-1", "rk-2", "rk-3", "rk-4", "rk-5", "rk-6"}}}, 400},
      {"Drive with none", "POST", "/chat/apps/google-drive/subscriptions", grace(),
       json{{"installationId", drive}, {"channelId", ids::kDemoRandom}, {"events", {"google.workspace.drive.file.v3.added"}},
            {"resourceKeys", json::array()}}, 400},
      {"Vercel with a bad target", "POST", "/chat/apps/vercel/subscriptions", grace(),
       json{{"installationId", vercel}, {"channelId", ids::kDemoRandom}, {"events", {"deployment.ready"}},
            {"projectIds", {"prj_web"}}, {"target", "staging"}}, 400},
      {"a list of another board", "POST", "/chat/apps/trello/subscriptions", grace(),
       json{{"installationId", ids::kGraceTrelloConnection}, {"channelId", ids::kDemoRandom}, {"events", {"card_moved"}},
            {"boardId", "board-roadmap"}, {"listIds", {"list-todo"}}}, 400},
      {"Drive with five", "POST", "/chat/apps/google-drive/subscriptions", grace(),
       json{{"installationId", drive}, {"channelId", ids::kDemoRandom}, {"events", {"google.workspace.drive.file.v3.added"}},
            {"resourceKeys", {"rk-1", "rk-2", "rk-3", "rk-4", "rk-9"}}}, 200,
       [](const json& body) {
         // Five keys give five subscriptions that share one routeId. The key "rk-9" comes back as
         // the external resource "drive-9", so the stored id is not the key as it was given.
         ASSERT_EQ(body.at("subscriptions").size(), 5u);
         EXPECT_EQ(body["subscriptions"][4]["externalResourceId"], "drive-9");
         EXPECT_EQ(body["subscriptions"][0]["routeId"], body["subscriptions"][4]["routeId"]);
       }},
  });
}

TEST_F(AppsTest, DeliveriesNeedTheSignatureAndReachOnlyMatchingRoutes) {
  const std::string github = ids::kAdaGitHubConnection;
  const json push{{"installationId", github}, {"resourceId", "1001"}, {"event", "push"}};
  // A webhook signed with the secret "guess" must be refused with 401 before anything is
  // delivered.
  auto forged = server().request("POST", "/chat/apps/github/webhook", push.dump(),
                                 {{"Content-Type", "application/json"},
                                  {"X-Corvane-Installation", github},
                                  {"X-Corvane-Signature", chat_api::apps::webhookSignature("guess", push.dump())}});
  EXPECT_EQ(forged.status, 401);

  // A push to repository 1001 on the seeded connection reaches exactly one route, which posts into
  // engineering. The bot message count goes up by one.
  auto before = botMessages(ids::kEngineering);
  EXPECT_EQ(sendEvent("github", push).at("delivered"), 1);
  EXPECT_EQ(botMessages(ids::kEngineering), before + 1);
  // The route takes pushes and pull requests, not issues.
  EXPECT_EQ(sendEvent("github", {{"installationId", github}, {"resourceId", "1001"}, {"event", "issues"}}).at("delivered"), 0);
  // The issues event reached no route, so the count is still before + 1.
  EXPECT_EQ(botMessages(ids::kEngineering), before + 1);
  {
    auto conn = server().services().db.lock();
    // ORDER BY seq DESC LIMIT 1 picks the newest bot message. It must have a null user_id, the bot
    // name "GitHub", and blocks whose first entry is a header.
    auto st = conn->prepare(
        "SELECT user_id, bot_name, blocks FROM messages WHERE channel_id = ? AND is_bot = 1 ORDER BY seq DESC LIMIT 1");
    st.bindAll(ids::kEngineering);
    ASSERT_TRUE(st.step());
    EXPECT_TRUE(st.isNull(0));
    EXPECT_EQ(st.text(1), "GitHub");
    EXPECT_EQ(json::parse(st.text(2)).at(0).at("type"), "header");
  }

  // Vercel: the route's target filters; Trello: the route's lists filter.
  const std::string vercel = connect("vercel", ada(), "ada-vercel");
  // This route takes only production deployments of prj_web and posts into design.
  auto saved = server().call("POST", "/chat/apps/vercel/subscriptions",
                             json{{"installationId", vercel}, {"channelId", kDesign}, {"events", {"deployment.ready"}},
                                  {"projectIds", {"prj_web"}}, {"target", "production"}},
                             ada());
  ASSERT_EQ(saved.status, 200) << saved.body;
  // Sends deployment.ready for prj_web with the given target. A preview deployment reaches 0
  // routes and a production deployment reaches 1.
  auto ready = [&](const char* target) {
    return sendEvent("vercel", {{"installationId", vercel}, {"resourceId", "prj_web"}, {"event", "deployment.ready"}, {"target", target}})
        .at("delivered");
  };
  EXPECT_EQ(ready("preview"), 0);
  EXPECT_EQ(ready("production"), 1);

  const std::string trello = ids::kGraceTrelloConnection;
  // Grace's seeded Trello connection already has a route on board-roadmap that takes every list.
  // This second route takes only list-doing.
  auto listed = server().call("POST", "/chat/apps/trello/subscriptions",
                              json{{"installationId", trello}, {"channelId", ids::kDemoGeneral}, {"events", {"card_moved"}},
                                   {"boardId", "board-roadmap"}, {"listIds", {"list-doing"}}},
                              grace());
  ASSERT_EQ(listed.status, 200) << listed.body;
  // Sends card_moved on board-roadmap with the given list, so the result counts how many of the
  // two routes accept that list.
  auto moved = [&](const char* list) {
    return sendEvent("trello", {{"installationId", trello}, {"resourceId", "board-roadmap"}, {"event", "card_moved"}, {"listId", list}})
        .at("delivered");
  };
  EXPECT_EQ(moved("list-done"), 1);   // only the seeded route, which takes every list
  EXPECT_EQ(moved("list-doing"), 2);  // both
}

TEST_F(AppsTest, OthersSeeOnlySubscriptionsInChannelsTheyReadAndRemovalIsTheOwners) {
  // Fetches the installations list as the member who owns token. Each entry carries its
  // subscriptions and the canManage flags.
  auto installations = [&](const std::string& token) { return server().call("GET", "/chat/apps/installations", std::nullopt, token).json().at("installations"); };
  // Ada connects Railway and routes deployment_status for rw-api into design, a channel linus does
  // not read.
  const std::string own = connect("railway", ada(), "ada-rail");
  ASSERT_EQ(server().call("POST", "/chat/apps/railway/subscriptions",
                          json{{"installationId", own}, {"channelId", kDesign}, {"events", {"deployment_status"}}, {"projectIds", {"rw-api"}}},
                          ada()).status, 200);
  bool sawDesignRoute = false;
  // Linus manages nothing here, and the provider login is left out of his listing. A route in a
  // channel he cannot read must not be listed to him at all.
  for (const auto& c : installations(linus())) {
    EXPECT_FALSE(c.at("canManage").get<bool>());
    EXPECT_FALSE(c.contains("externalAccountLogin"));
    for (const auto& s : c.at("subscriptions")) {
      EXPECT_FALSE(s.at("canManage").get<bool>());
      if (s.at("channelId") == kDesign) sawDesignRoute = true;
    }
  }
  EXPECT_FALSE(sawDesignRoute) << "linus is not in #design";

  // The cases run in order. Grace can neither list the connection's projects nor delete it. Ada's
  // token for the Orbit Labs workspace gets 404 because the connection lives in the demo
  // workspace. Only after the owner's 204 do the projects answer 404.
  runCases(server(), {
      {"resources of another's connection", "GET", "/chat/apps/railway/installations/" + own + "/projects", grace(), std::nullopt, 403},
      {"removal by another member", "DELETE", "/chat/apps/installations/" + own, grace(), std::nullopt, 403},
      {"removal from another workspace", "DELETE", "/chat/apps/installations/" + own,
       server().tokenFor("ada@demo.test", ids::kOrbitLabs), std::nullopt, 404},
      {"removal by the owner", "DELETE", "/chat/apps/installations/" + own, ada(), std::nullopt, 204},
      {"gone with it", "GET", "/chat/apps/railway/installations/" + own + "/projects", ada(), std::nullopt, 404},
  });
  // Removing the connection also removed its subscriptions: no rows in app_subscriptions still
  // point at it.
  auto conn = server().services().db.lock();
  auto st = conn->prepare("SELECT COUNT(*) FROM app_subscriptions WHERE connection_id = ?");
  st.bindAll(own);
  st.step();
  EXPECT_EQ(st.integer(0), 0);
}

}  // namespace
}  // namespace corvane::testing
