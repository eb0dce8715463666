// Creating, changing and deleting channels, their members, invitations and
// direct messages: who may do what, the name rules, and which sockets hear it.

#include <gtest/gtest.h>

#include <functional>

#include "seed/demo.hpp"
#include "support.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// One call in a table-driven test. It holds the label that SCOPED_TRACE prints on failure, the
// verb, path and bearer token, an optional JSON body, the expected status, and an optional
// callback that inspects the parsed reply.
struct Step {
  std::string name;
  std::string method;
  std::string target;
  std::string token;
  std::optional<json> body;
  int status;
  // Left empty by default, so a step without a callback checks only the status and, for refusals,
  // the error field.
  std::function<void(const json&)> check = nullptr;
};

// Runs the steps in order against one server, so later steps see what earlier ones created,
// renamed or deleted. Failures are recorded with EXPECT and do not stop the remaining steps.
void run(TestServer& server, const std::vector<Step>& steps) {
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    auto res = server.call(step.method, step.target, step.body, step.token);
    EXPECT_EQ(res.status, step.status) << res.body;
    auto body = res.json();
    // Every status of 400 or more must carry an "error" field, so every refusal in a table also
    // checks the shape of the error body.
    if (res.status >= 400) {
      EXPECT_TRUE(body.contains("error")) << res.body;
    }
    // The callback runs even when the status did not match, so its own expectations may report
    // failures as well.
    if (step.check) step.check(body);
  }
}

// Creates a channel through the endpoint and returns its id.
std::string create(TestServer& server, const std::string& token, const std::string& name, bool isPublic) {
  // Always creates the channel in the demo workspace with a null description. A status other than
  // 201 is recorded as a failure, but the id is still read from the reply.
  auto res = server.call("POST", "/chat/channels",
                         json{{"name", name}, {"description", nullptr}, {"isPublic", isPublic}, {"orgId", ids::kDemoCo}},
                         token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json()["channel"]["id"];
}

// Keeps the order in which the endpoint returns members. Callers compare the result with exact
// vectors, so that order is part of what they test.
std::vector<std::string> memberEmails(TestServer& server, const std::string& token, const std::string& channelId) {
  auto res = server.call("GET", "/chat/channels/" + channelId + "/members", std::nullopt, token);
  EXPECT_EQ(res.status, 200) << res.body;
  std::vector<std::string> emails;
  const auto body = res.json();
  for (const auto& m : body["members"]) emails.push_back(m["email"]);
  return emails;
}

// Concatenates piece the given number of times. Zero or a negative count gives an empty string.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ChannelAdmin, CreateFollowsTheNameRules) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  // Builds a public create body. Passing std::nullopt as orgId leaves the field out entirely, and
  // the "no workspace id" step relies on that.
  auto body = [](json name, std::optional<std::string> orgId = ids::kDemoCo) {
    json b{{"name", std::move(name)}, {"description", nullptr}, {"isPublic", true}};
    if (orgId) b["orgId"] = *orgId;
    return b;
  };
  // Steps run in order. The "plans" created by the trimmed step makes the later "Plans" collide,
  // and " GENERAL " shows that names are trimmed and compared without case. The two-byte rows are
  // the worked example for the limit: 50 repetitions are 100 bytes and pass, while 51 fail, so the
  // limit counts characters, not bytes. The final step uses a token for the other workspace, which
  // shows that names only need to be unique within one workspace.
  run(server, {
      {"another workspace's id", "POST", "/chat/channels", ada, body("plans", ids::kOrbitLabs), 403},
      {"no workspace id", "POST", "/chat/channels", ada, body("plans", std::nullopt), 400},
      {"blank name", "POST", "/chat/channels", ada, body("   "), 400},
      {"51 characters", "POST", "/chat/channels", ada, body(std::string(51, 'x')), 400},
      {"name not text", "POST", "/chat/channels", ada, body(42), 400},
      {"reserved name in any case", "POST", "/chat/channels", ada, body("Assistant"), 409},
      {"a name in use, other case", "POST", "/chat/channels", ada, body(" GENERAL "), 409},
      {"201-character description", "POST", "/chat/channels", ada,
       json{{"name", "long"}, {"description", std::string(201, 'd')}, {"isPublic", true}, {"orgId", ids::kDemoCo}}, 400},
      {"50 two-byte characters are fine", "POST", "/chat/channels", ada, body(repeat("\xC3\xA9", 50)), 201},
      {"51 two-byte characters are not", "POST", "/chat/channels", ada, body(repeat("\xC3\xA9", 51)), 400},
      {"trimmed, private, with a description", "POST", "/chat/channels", ada,
       json{{"name", "  plans  "}, {"description", " Q3 "}, {"isPublic", false}, {"orgId", ids::kDemoCo}}, 201,
       [](const json& b) {
         // Name and description come back trimmed. A new channel has no unread messages, and
         // last_message_id is present even though nothing has been posted.
         const auto& c = b["channel"];
         EXPECT_EQ(c["name"], "plans");
         EXPECT_EQ(c["description"], "Q3");
         EXPECT_EQ(c["is_public"], false);
         EXPECT_EQ(c["is_dm"], false);
         EXPECT_EQ(c["org_id"], ids::kDemoCo);
         EXPECT_EQ(c["unread_count"], 0);
         EXPECT_TRUE(c.contains("last_message_id"));
       }},
      {"the same name again", "POST", "/chat/channels", ada, body("Plans"), 409},
      {"the name is free in another workspace", "POST", "/chat/channels",
       server.tokenFor("ada@demo.test", ids::kOrbitLabs),
       json{{"name", "plans"}, {"isPublic", true}, {"orgId", ids::kOrbitLabs}}, 201},
  });
  // The two-byte channel was created earlier in the table and the refused steps created nothing.
  // If the newest channel comes last, back() is therefore the private "plans".
  auto list = server.call("GET", "/chat/channels", std::nullopt, ada).json()["channels"];
  EXPECT_EQ(list.back()["name"], "plans") << "new channels come last";
  // The creator is the private channel's only member; others do not see it.
  EXPECT_EQ(memberEmails(server, ada, list.back()["id"]), std::vector<std::string>{"ada@demo.test"});
  // A user who is not a member must not see the private channel in their own listing.
  auto linusList = server.call("GET", "/chat/channels", std::nullopt, server.login("linus@demo.test")).json();
  for (const auto& c : linusList["channels"]) EXPECT_NE(c["name"], "plans");
}

TEST(ChannelAdmin, WhoMayRenameDescribeAndDelete) {
  TestServer server;
  auto ada = server.login("ada@demo.test");      // owner
  auto grace = server.login("grace@demo.test");  // admin
  auto linus = server.login("linus@demo.test");  // member
  auto margaret = server.login("margaret@demo.test");
  // The member creates two channels so that the creator delete and the admin delete each have
  // their own target. The third member's channel is renamed by the member and later deleted by the
  // owner.
  auto byLinus = create(server, linus, "linus-notes", true);
  auto byLinus2 = create(server, linus, "linus-drafts", true);
  auto byMargaret = create(server, margaret, "margaret-notes", true);
  auto secret = create(server, ada, "secret", false);
  const std::string c = "/chat/channels/";
  const std::string orbit = c + ids::kOrbitGeneral;
  // Rows depend on earlier rows. The rename to "notes" makes "Notes" the channel's own name in
  // another case, which is allowed. "gone afterwards" repeats a delete that already succeeded and
  // expects 404. A channel in another workspace answers 404, not 403. Direct messages refuse both
  // rename and delete with 400. The private channel keeps its id after being renamed to
  // "secret-2", so the final delete still finds it.
  run(server, {
      // Renaming and describing: any reader of a channel.
      {"member renames a public channel", "PATCH", c + byMargaret, linus, json{{"name", "notes"}}, 200,
       [](const json& b) { EXPECT_EQ(b["channel"]["name"], "notes"); }},
      {"rename to its own name in another case", "PATCH", c + byMargaret, linus, json{{"name", "Notes"}}, 200},
      {"rename to a name in use", "PATCH", c + byMargaret, linus, json{{"name", "random"}}, 409},
      {"rename to assistant", "PATCH", c + byMargaret, linus, json{{"name", "assistant"}}, 409},
      {"blank rename", "PATCH", c + byMargaret, linus, json{{"name", " "}}, 400},
      {"nothing to change", "PATCH", c + byMargaret, linus, json::object(), 400},
      {"description set", "PATCH", c + byMargaret, linus, json{{"description", " docs "}}, 200,
       [](const json& b) { EXPECT_EQ(b["channel"]["description"], "docs"); }},
      {"description cleared with null", "PATCH", c + byMargaret, linus, json{{"description", nullptr}}, 200,
       [](const json& b) { EXPECT_TRUE(b["channel"]["description"].is_null()); }},
      {"blank description stored as none", "PATCH", c + byMargaret, linus, json{{"description", "  "}}, 200,
       [](const json& b) { EXPECT_TRUE(b["channel"]["description"].is_null()); }},
      {"private channel, not a member", "PATCH", c + secret, linus, json{{"name", "x"}}, 403},
      {"private channel, a member", "PATCH", c + secret, ada, json{{"name", "secret-2"}}, 200},
      {"direct message", "PATCH", c + ids::kDemoDmAdaGrace, ada, json{{"name", "x"}}, 400},
      {"another workspace's channel", "PATCH", orbit, ada, json{{"name", "x"}}, 404},
      // Deleting: the creator, or the workspace's owners and admins.
      {"member deletes another's channel", "DELETE", c + byMargaret, linus, std::nullopt, 403},
      {"private channel, not a member", "DELETE", c + secret, linus, std::nullopt, 403},
      {"direct message", "DELETE", c + ids::kDemoDmAdaGrace, ada, std::nullopt, 400},
      {"another workspace's channel", "DELETE", orbit, ada, std::nullopt, 404},
      {"creator deletes", "DELETE", c + byLinus, linus, std::nullopt, 200},
      {"gone afterwards", "DELETE", c + byLinus, linus, std::nullopt, 404},
      {"admin deletes a member's channel", "DELETE", c + byLinus2, grace, std::nullopt, 200},
      {"owner deletes a member's channel", "DELETE", c + byMargaret, ada, std::nullopt, 200},
      {"creator deletes a private channel", "DELETE", c + secret, ada, std::nullopt, 200},
  });
}

TEST(ChannelAdmin, DeletingTakesTheChannelsDataAlong) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto id = create(server, ada, "short-lived", true);
  // The message and pin give the channel rows in messages and pins. Zero counts after the delete
  // therefore mean those rows were removed, not that none ever existed.
  auto posted = server.call("POST", "/chat/channels/" + id + "/messages", json{{"text", "<p>bye</p>"}}, ada);
  ASSERT_EQ(posted.status, 201) << posted.body;
  auto messageId = posted.json()["message"]["id"].get<std::string>();
  ASSERT_EQ(server.call("POST", "/chat/channels/" + id + "/pins", json{{"messageId", messageId}}, ada).status, 201);
  ASSERT_EQ(server.call("DELETE", "/chat/channels/" + id, std::nullopt, ada).status, 200);
  // Queries the database directly through the service's locked connection, because the deleted
  // channel can no longer be read through the API.
  auto conn = server.services().db.lock();
  for (const char* table : {"messages", "pins", "channel_members"}) {
    auto st = conn->prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE channel_id = ?");
    st.bindAll(id);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 0) << table;
  }
}

TEST(ChannelAdmin, MembersAndInvitations) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto linus = server.login("linus@demo.test");
  // This token acts in the Orbit Labs workspace, so channels it creates belong there.
  auto orbitOnly = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  const std::string c = "/chat/channels/";
  const std::string leadership = c + ids::kDemoLeadership;
  EXPECT_EQ(memberEmails(server, ada, ids::kDemoGeneral),
            (std::vector<std::string>{"ada@demo.test", "grace@demo.test", "linus@demo.test", "margaret@demo.test"}));
  // The seed adds both at once: same joining time, then by last name.
  EXPECT_EQ(memberEmails(server, ada, ids::kDemoLeadership),
            (std::vector<std::string>{"grace@demo.test", "ada@demo.test"}));
  // Orbit Labs has no Linus: he cannot be invited from there.
  auto orbitPrivate = server.call("POST", "/chat/channels",
                                  json{{"name", "orbit-private"}, {"isPublic", false}, {"orgId", ids::kOrbitLabs}},
                                  orbitOnly).json()["channel"]["id"].get<std::string>();
  // Invitations are accepted only for private channels that are not direct messages. Public
  // channels and direct messages get 400, a non-member inviter gets 403, an invitee outside the
  // workspace gets 404, an existing member gets 409, and a missing userId gets 400. After the
  // successful invite, the invitee may read the member list, which now holds the two seeded
  // members plus the invitee.
  run(server, {
      {"members of a private channel, not a member", "GET", leadership + "/members", linus, std::nullopt, 403},
      {"members of another workspace's channel", "GET", c + ids::kOrbitGeneral + "/members", ada, std::nullopt, 404},
      {"invite to a public channel", "POST", c + ids::kDemoGeneral + "/invite", ada, json{{"userId", ids::kLinus}}, 400},
      {"invite to a direct message", "POST", c + ids::kDemoDmAdaGrace + "/invite", ada, json{{"userId", ids::kLinus}}, 400},
      {"invite by a non-member", "POST", leadership + "/invite", linus, json{{"userId", ids::kLinus}}, 403},
      {"invitee outside the workspace", "POST", c + orbitPrivate + "/invite", orbitOnly, json{{"userId", ids::kLinus}}, 404},
      {"invitee already in", "POST", leadership + "/invite", ada, json{{"userId", ids::kGrace}}, 409},
      {"no user id", "POST", leadership + "/invite", ada, json::object(), 400},
      {"invite", "POST", leadership + "/invite", ada, json{{"userId", ids::kLinus}}, 200},
      {"the invitee reads the members now", "GET", leadership + "/members", linus, std::nullopt, 200,
       [](const json& b) { EXPECT_EQ(b["members"].size(), 3u); }},
  });
}

TEST(ChannelAdmin, DirectMessagesAreOnePerPair) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto grace = server.login("grace@demo.test");
  auto linus = server.login("linus@demo.test");
  // Builds a direct-message request for the given other user, in the demo workspace unless another
  // one is named.
  auto dm = [](const std::string& other, const std::string& org = ids::kDemoCo) {
    return json{{"orgId", org}, {"otherUserId", other}};
  };
  std::string created;
  // A chat with oneself and an unknown user id both give 400, and a workspace the caller is not in
  // gives 403. An existing pair returns 200 with the seeded id, whichever side asks. A new pair
  // returns 201, and the reverse request returns 200 with the same id. dm_other_user_name is
  // always the person other than the caller.
  run(server, {
      {"with oneself", "POST", "/chat/dms", ada, dm(ids::kAda), 400},
      {"with someone outside the workspace", "POST", "/chat/dms", ada, dm("0d000000-0000-4000-8000-000000000999"), 400},
      {"another workspace's id", "POST", "/chat/dms", ada, dm(ids::kGrace, ids::kOrbitLabs), 403},
      {"the seeded pair", "POST", "/chat/dms", grace, dm(ids::kAda), 200,
       [](const json& b) { EXPECT_EQ(b["channel"]["id"], ids::kDemoDmAdaGrace); }},
      {"a new pair", "POST", "/chat/dms", ada, dm(ids::kLinus), 201,
       [&created](const json& b) {
         const auto& c = b["channel"];
         created = c["id"];
         EXPECT_EQ(c["is_dm"], true);
         EXPECT_EQ(c["is_public"], false);
         EXPECT_EQ(c["dm_other_user_name"], "Linus Torvalds");
         EXPECT_EQ(c["dm_other_user_email"], "linus@demo.test");
       }},
      {"the other side asks for the same pair", "POST", "/chat/dms", linus, dm(ids::kAda), 200,
       [&created](const json& b) {
         EXPECT_EQ(b["channel"]["id"], created);
         EXPECT_EQ(b["channel"]["dm_other_user_name"], "Ada Lovelace");
       }},
  });
  // The new direct message holds exactly the two people. A third member of the workspace is
  // refused with 403.
  EXPECT_EQ(memberEmails(server, linus, created), (std::vector<std::string>{"ada@demo.test", "linus@demo.test"}));
  EXPECT_EQ(server.call("GET", "/chat/channels/" + created + "/members", std::nullopt, grace).status, 403);
}

// The next "channel-membership-added" a socket receives names `channelId`.
void expectAnnounced(WsClient& client, const std::string& channelId) {
  // Because ASSERT only returns from this helper, the calling test carries on after a missing
  // event, and the EXPECT lines are skipped.
  auto event = client.waitFor("channel-membership-added");
  ASSERT_TRUE(event) << "expected an announcement of " << channelId;
  EXPECT_EQ((*event)["channelId"], channelId);
  // The event also has to name the demo workspace, not just the channel.
  EXPECT_EQ((*event)["orgId"], ids::kDemoCo);
}

TEST(ChannelAdmin, EventsReachOnlyTheRightSockets) {
  TestServer server;
  auto ada = server.login("ada@demo.test");
  auto grace = server.login("grace@demo.test");
  auto linus = server.login("linus@demo.test");
  // All three sockets are authenticated before any change, so every event from here on can reach
  // them.
  WsClient adaWs(server.port()), graceWs(server.port()), linusWs(server.port());
  adaWs.authenticate(ada);
  graceWs.authenticate(grace);
  linusWs.authenticate(linus);

  // A private channel tells nobody; inviting Linus tells only him.
  auto secret = create(server, ada, "secret", false);
  ASSERT_EQ(server.call("POST", "/chat/channels/" + secret + "/invite", json{{"userId", ids::kLinus}}, ada).status, 200);
  expectAnnounced(linusWs, secret);
  // Renaming it tells its other reader, not its renamer or outsiders.
  ASSERT_EQ(server.call("PATCH", "/chat/channels/" + secret, json{{"name", "secret-2"}}, ada).status, 200);
  // A rename is announced with the same event type as joining, carrying the same channel id.
  expectAnnounced(linusWs, secret);
  // A public channel tells everyone else in the workspace; being the first
  // announcement Ada and Grace hear shows the private ones passed them by.
  auto open = create(server, linus, "open", true);
  expectAnnounced(adaWs, open);
  expectAnnounced(graceWs, open);
  // A description change of a public channel reaches its other readers.
  ASSERT_EQ(server.call("PATCH", "/chat/channels/" + open, json{{"description", "hi"}}, ada).status, 200);
  expectAnnounced(graceWs, open);
  expectAnnounced(linusWs, open);

  // Deleting the private channel tells its members only; the public one the workspace.
  ASSERT_EQ(server.call("DELETE", "/chat/channels/" + secret, std::nullopt, ada).status, 200);
  // Only the two members are waited on here. The third user's first channel-deleted being the
  // public channel shows that she got none for the private one.
  for (auto* ws : {&adaWs, &linusWs}) {
    auto gone = ws->waitFor("channel-deleted");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["channelId"], secret);
  }
  ASSERT_EQ(server.call("DELETE", "/chat/channels/" + open, std::nullopt, linus).status, 200);
  for (auto* ws : {&adaWs, &graceWs, &linusWs}) {
    auto gone = ws->waitFor("channel-deleted");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["channelId"], open) << "Grace never heard of the private channel's end";
  }

  // A new direct message tells the other person; asking again tells nobody.
  auto dm = server.call("POST", "/chat/dms", json{{"orgId", ids::kDemoCo}, {"otherUserId", ids::kAda}}, linus);
  ASSERT_EQ(dm.status, 201);
  const std::string dmId = dm.json()["channel"]["id"];
  expectAnnounced(adaWs, dmId);
  // The owner asking for the same pair gets 200. The member's next announcement must be "later",
  // which would fail if this repeat had announced anything to him.
  ASSERT_EQ(server.call("POST", "/chat/dms", json{{"orgId", ids::kDemoCo}, {"otherUserId", ids::kLinus}}, ada).status,
            200);
  // For the owner, the direct-message announcement was already consumed above, so her next one
  // must also be this public channel.
  auto later = create(server, grace, "later", true);
  expectAnnounced(linusWs, later);
  expectAnnounced(adaWs, later);
}

}  // namespace
}  // namespace corvane::testing
