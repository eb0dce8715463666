// Who hears of a message as a system notification, what it says, and which
// sockets carry it, against a real service with the demo data.
#include <gtest/gtest.h>

#include <map>

#include "chat_api/notify_recipients.hpp"
#include "realtime/publish.hpp"
#include "seed/demo.hpp"
#include "support.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
using chat_api::NotifyReason;
namespace ids = seed::demo_ids;

// Builds the span markup that message HTML uses for a mention; the id is either a user id or a
// broadcast target such as "broadcast:here" or "broadcast:channel", and the label becomes the
// visible "@label" text.
std::string mention(const std::string& id, const std::string& label) {
  return "<span class=\"mention\" data-type=\"mention\" data-id=\"" + id + "\" data-label=\"" + label + "\">@" +
         label + "</span>";
}

// Gathers textRecipients into a map keyed by user id, so the cases can compare both who is reached
// and why in one equality check, while still catching a user listed twice.
std::map<std::string, NotifyReason> recipientsOf(TestServer& server, const chat_api::NotifySource& source,
                                                 const chat_api::OnlineCheck& online) {
  // The database lock is held until the function returns, so recipients are computed over the same
  // rows the server just wrote through its HTTP calls.
  auto conn = server.services().db.lock();
  std::map<std::string, NotifyReason> out;
  for (const auto& r : chat_api::textRecipients(*conn, source, online)) {
    // emplace reports false when the user id is already in the map; the first reason is kept and
    // the failure names the repeated user.
    EXPECT_TRUE(out.emplace(r.userId, r.reason).second) << "twice: " << r.userId;
  }
  return out;
}

// The new message's or reply's id.
std::string post(TestServer& server, const std::string& token, const std::string& target, const json& body) {
  auto res = server.call("POST", target, body, token);
  EXPECT_EQ(res.status, 201) << res.body;
  auto answer = res.json();
  // Reads the id from a nested "message" object when the response has one, otherwise from the
  // top-level object; at() throws if neither holds an id.
  return (answer.contains("message") ? answer["message"] : answer).at("id").get<std::string>();
}

// Every case runs against one server, so the thread posted below is visible to all of them and
// only the thread case refers to it.
TEST(NotifyRecipients, WhoHearsOfAText) {
  TestServer server;
  // Linus is online, everyone else is not.
  chat_api::OnlineCheck online = [](const std::string& id) { return id == ids::kLinus; };

  // A thread in random: Grace starts it, Linus replies, then Ada replies.
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  const std::string channelPath = std::string("/chat/channels/") + ids::kDemoRandom;
  // Grace's parent message; its id is the fourth NotifySource field in the thread case, where
  // other cases pass "m".
  auto parent = post(server, grace, channelPath + "/messages", {{"text", "<p>Plan?</p>"}});
  // Linus's reply is only posted, not kept: it makes him an earlier replier who must hear of Ada's
  // later reply.
  post(server, linus, channelPath + "/threads", {{"parentMessageId", parent}, {"text", "<p>Yes</p>"}});
  // Ada's reply id fills the fifth NotifySource field in the thread case; other cases leave it as
  // nullopt.
  auto reply = post(server, ada, channelPath + "/threads", {{"parentMessageId", parent}, {"text", "<p>Agreed</p>"}});

  struct Case {
    const char* name;
    chat_api::NotifySource source;
    std::map<std::string, NotifyReason> expected;
  };
  // The labels "here" and "channel" render as "@here" and "@channel", which is how the case names
  // refer to them.
  const std::string here = mention("broadcast:here", "here");
  const std::string everyone = mention("broadcast:channel", "channel");
  // In the mixed case Ada is the author, so the readers of random are Grace, Linus and Margaret;
  // Grace is both mentioned and covered by @channel, yet appears once with Mention, while the
  // others get Channel.
  const std::vector<Case> cases{
      {"a direct message reaches the other member",
       {ids::kDemoDmAdaGrace, ids::kAda, "<p>Lunch?</p>", "m", std::nullopt, false},
       {{ids::kGrace, NotifyReason::DirectMessage}}},
      {"a mention reaches a reader",
       {ids::kDemoRandom, ids::kAda, "<p>" + mention(ids::kLinus, "Linus") + " look</p>", "m", std::nullopt, false},
       {{ids::kLinus, NotifyReason::Mention}}},
      {"a mention of someone outside a private channel reaches nobody",
       {ids::kDemoDesign, ids::kAda, "<p>" + mention(ids::kLinus, "Linus") + " look</p>", "m", std::nullopt, false},
       {}},
      {"@channel reaches every other reader",
       {ids::kDemoLeadership, ids::kAda, "<p>" + everyone + " budget</p>", "m", std::nullopt, false},
       {{ids::kGrace, NotifyReason::Channel}}},
      {"@here reaches the readers online now",
       {ids::kDemoRandom, ids::kAda, "<p>" + here + " standup</p>", "m", std::nullopt, false},
       {{ids::kLinus, NotifyReason::Here}}},
      {"one's own mention reaches nobody",
       {ids::kDemoRandom, ids::kAda, "<p>" + mention(ids::kAda, "Ada") + " note</p>", "m", std::nullopt, false},
       {}},
      {"a mention and @channel: one each, the mention the stronger",
       {ids::kDemoRandom, ids::kAda, "<p>" + mention(ids::kGrace, "Grace") + " " + everyone + "</p>", "m",
        std::nullopt, false},
       {{ids::kGrace, NotifyReason::Mention},
        {ids::kLinus, NotifyReason::Channel},
        {ids::kMargaret, NotifyReason::Channel}}},
      {"a thread reply reaches the parent's author and earlier repliers, not its own author",
       {ids::kDemoRandom, ids::kAda, "<p>Agreed</p>", parent, reply, false},
       {{ids::kGrace, NotifyReason::ThreadReply}, {ids::kLinus, NotifyReason::ThreadReply}}},
  };
  for (const auto& c : cases) {
    // Labels any failure inside this iteration with the case's name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(recipientsOf(server, c.source, online), c.expected);
  }
}

// notificationBody turns stored message HTML into notification text: tags are dropped, entities
// decoded, blocks joined by single spaces, and the result cut at two hundred characters with an
// ellipsis.
TEST(NotifyRecipients, BodiesAreShortPlainText) {
  // Three hundred characters, so the expected body keeps the first two hundred and appends the
  // ellipsis.
  const std::string long300(300, 'a');
  const std::string accents(250, 'x');
  const struct {
    std::string html;
    bool files;
    std::string expected;
  } cases[] = {
      {"<p>Lunch at <b>12</b> &amp; <a href=\"https://x.test\">after</a>?</p>", false, "Lunch at 12 & after?"},
      {"<p>one</p><p>two</p>\n\n<ul><li>three</li></ul>", false, "one two three"},
      {"<p><img src=\"https://evil.test/x.png\"></p>", true, "Sent a file"},
      {"", true, "Sent a file"},
      {"<p>" + long300 + "</p>", false, std::string(200, 'a') + "\u2026"},
      // Two hundred characters, not bytes: "é" is two bytes.
      {"<p>" + std::string(199, 'x') + "\u00e9\u00e9\u00e9</p>", false, std::string(199, 'x') + "\u00e9\u2026"},
      {"<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>", false, "<script>alert(1)</script>"},
  };
  // When files is true and no text remains, as with an image-only or empty body, the body becomes
  // "Sent a file"; decoded angle brackets stay as plain characters.
  for (const auto& c : cases) {
    EXPECT_EQ(chat_api::notificationBody(c.html, c.files), c.expected) << c.html;
  }
}

// Covers the payload of a notification frame and which of four sockets receive one: two for Grace
// in different workspaces, one for a paused member, one for the author.
TEST(NotifyRecipients, EventsReachOnlyTheRecipientsSocketsInThatWorkspace) {
  TestServer server;
  auto& s = server.services();
  {
    auto conn = s.db.lock();
    // An upsert, so Margaret's notifications in Demo Co end up paused whether or not the demo data
    // already has a status row for her.
    conn->prepare(
            "INSERT INTO workspace_statuses (org_id, user_id, pause_notifications, updated_at) VALUES (?, ?, 1, 0) "
            "ON CONFLICT (org_id, user_id) DO UPDATE SET pause_notifications = 1")
        .bindAll(ids::kDemoCo, ids::kMargaret)
        .run();
  }
  // Each client opens its own socket to the running server; all four are authenticated before any
  // message is posted, so none can miss an event.
  WsClient graceHere(server.port()), graceOrbit(server.port()), margaret(server.port()), ada(server.port());
  graceHere.authenticate(server.tokenFor("grace@demo.test", ids::kDemoCo));
  graceOrbit.authenticate(server.tokenFor("grace@demo.test", ids::kOrbitLabs));
  margaret.authenticate(server.tokenFor("margaret@demo.test", ids::kDemoCo));
  ada.authenticate(server.tokenFor("ada@demo.test", ids::kDemoCo));

  auto token = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto dm = server.call("POST", std::string("/chat/channels/") + ids::kDemoDmAdaGrace + "/messages",
                        json{{"text", "<p>Lunch at <b>12</b>?</p>"}}, token);
  ASSERT_EQ(dm.status, 201) << dm.body;
  // Reads Grace's Demo Co socket until a frame of type "notification" arrives; the ASSERT stops
  // the test if none comes.
  auto notice = graceHere.waitFor("notification");
  ASSERT_TRUE(notice);
  // A direct message's title is the author's display name alone, and messageId matches the id from
  // the POST response.
  EXPECT_EQ(*notice, (json{{"type", "notification"},
                           {"title", "Ada Lovelace"},
                           {"body", "Lunch at 12?"},
                           {"channelId", ids::kDemoDmAdaGrace},
                           {"orgId", ids::kDemoCo},
                           {"messageId", dm.json()["message"]["id"]}}));

  // In a channel: the channel's name; a mention and @channel together are one notification.
  auto both = server.call("POST", std::string("/chat/channels/") + ids::kDemoRandom + "/messages",
                          json{{"text", "<p>" + mention(ids::kGrace, "Grace") + " " +
                                            mention("broadcast:channel", "channel") + " ship it</p>"}},
                          token);
  ASSERT_EQ(both.status, 201) << both.body;
  notice = graceHere.waitFor("notification");
  ASSERT_TRUE(notice);
  EXPECT_EQ((*notice)["title"], "Ada Lovelace in #random");
  // Mention spans become their "@label" text, so a mention and @channel both show in the body of
  // the single notification.
  EXPECT_EQ((*notice)["body"], "@Grace @channel ship it");

  // Nothing more for Grace here, nothing in her other workspace, nothing for
  // Margaret (paused) or for the author.
  auto markerOnly = [&](WsClient& client, const char* userId) {
    // The marker is sent straight to the user after every post, so it arrives after any
    // notification queued for that socket; reading up to it proves no further notification was
    // sent.
    realtime::publishToUser(s, userId, {{"type", "test-marker"}});
    for (;;) {
      auto frame = client.next();
      ASSERT_TRUE(frame);
      // ASSERT in a lambda returning void ends only this lambda's run, which still records the
      // failure for the test.
      ASSERT_NE((*frame)["type"], "notification") << frame->dump();
      if ((*frame)["type"] == "test-marker") return;
    }
  };
  markerOnly(graceHere, ids::kGrace);
  // Grace's Orbit Labs socket receives the marker but must see no Demo Co notification before it.
  markerOnly(graceOrbit, ids::kGrace);
  markerOnly(margaret, ids::kMargaret);
  // Ada wrote both messages, so her own socket must receive no notification for them.
  markerOnly(ada, ids::kAda);

  // A reply in the thread reaches the parent's author.
  auto reply = server.call("POST", std::string("/chat/channels/") + ids::kDemoRandom + "/threads",
                           json{{"parentMessageId", both.json()["message"]["id"]}, {"text", "<p>Done</p>"}},
                           server.tokenFor("grace@demo.test", ids::kDemoCo));
  ASSERT_EQ(reply.status, 201) << reply.body;
  // Grace replies to Ada's combined message, so Ada is the parent's author and is notified on her
  // socket.
  notice = ada.waitFor("notification");
  ASSERT_TRUE(notice);
  // A thread reply's title names the replier, the word "replied" and the channel.
  EXPECT_EQ((*notice)["title"], "Grace Hopper replied in #random");
  EXPECT_EQ((*notice)["body"], "Done");
}

}  // namespace
}  // namespace corvane::testing
