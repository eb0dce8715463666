// Losing access ends a socket's subscriptions at once: leaving a private
// channel (revokeChannelAccess) or a workspace (notifyWorkspaceAccessRevoked).
#include <gtest/gtest.h>

#include <atomic>

#include "chat_api/messages_post.hpp"
#include "events/bus.hpp"
#include "realtime/publish.hpp"
#include "seed/demo.hpp"
#include "support.hpp"
#include "util/ids.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
using namespace seed::demo_ids;

// Writes the channel straight into the database, skipping the API. The static atomic counter gives
// each call in one test binary a distinct id, which is also used as the channel name.
std::string createChannel(app::Services& s, bool isPublic, const std::vector<std::string>& members) {
  static std::atomic<int> n{0};
  std::string id = "revoke-channel-" + std::to_string(++n);
  auto conn = s.db.lock();
  conn->prepare("INSERT INTO channels (id, org_id, name, is_public, is_dm, created_at) VALUES (?, ?, ?, ?, 0, 0)")
      .bindAll(id, kDemoCo, id, isPublic)
      .run();
  for (const auto& m : members) {
    conn->prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, 0)").bindAll(id, m).run();
  }
  return id;
}

// Changes only the membership row. Open sockets keep their subscriptions until the test also calls
// revokeChannelAccess.
void setChannelMember(app::Services& s, const std::string& channelId, const std::string& userId, bool member) {
  auto conn = s.db.lock();
  if (member) {
    conn->prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, 0)")
        .bindAll(channelId, userId)
        .run();
  } else {
    conn->prepare("DELETE FROM channel_members WHERE channel_id = ? AND user_id = ?").bindAll(channelId, userId).run();
  }
}

// Goes through chat_api::postMessage with the current time. The returned wire JSON supplies the id
// that the tests look for in frames.
json post(app::Services& s, const std::string& channelId, const std::string& userId) {
  store::NewMessage m;
  m.channelId = channelId;
  m.userId = userId;
  m.text = "after the change";
  m.createdAt = util::nowMillis();
  return chat_api::postMessage(s, m);
}

// The unread-count batch is consumed before the join, so later reads do not mistake it for the
// join answer. EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in
// functions returning void.
std::unique_ptr<WsClient> joined(TestServer& server, const std::string& email, const std::string& channelId) {
  auto c = std::make_unique<WsClient>(server.port());
  c->authenticate(server.login(email));
  EXPECT_TRUE(c->waitFor("unread-count-batch"));
  c->send({{"type", "join"}, {"channelId", channelId}});
  EXPECT_TRUE(c->waitFor("joined"));
  return c;
}

// Nothing else is on its way to the user's sockets: a marker published now is
// the next frame of each (frames on one user's topic arrive in order).
void expectNothingBeforeMarker(app::Services& s, const std::vector<WsClient*>& clients, const std::string& userId) {
  // Each of the user's sockets receives the marker, so each must read it next.
  realtime::publishToUser(s, userId, {{"type", "test-marker"}});
  for (auto* client : clients) {
    auto f = client->next();
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["type"], "test-marker") << f->dump();
  }
}

TEST(RealtimeRevocation, LeavingAPrivateChannelEndsItsSubscriptionsAtOnce) {
  TestServer server;
  auto& s = server.services();
  auto channel = createChannel(s, false, {kAda, kGrace});
  auto ada = joined(server, "ada@demo.test", channel);
  auto grace1 = joined(server, "grace@demo.test", channel);
  auto grace2 = joined(server, "grace@demo.test", channel);

  // The row is deleted before access is revoked. The refused join further down shows that a new
  // join is checked against the database again.
  setChannelMember(s, channel, kGrace, false);
  realtime::revokeChannelAccess(s, channel, kGrace);
  // Ada is still a member and must receive this message, while both grace sockets must see the
  // marker first, proving the message never reached them.
  auto wire = post(s, channel, kAda);

  auto seen = ada->waitFor("message");
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["message"]["id"], wire["id"]);
  expectNothingBeforeMarker(s, {grace1.get(), grace2.get()}, kGrace);

  // Joining again is refused; after being added back it works as before.
  grace1->send({{"type", "join"}, {"channelId", channel}});
  // The reply to the join is read at once: an error frame that carries the refused channelId.
  auto refused = grace1->next();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["type"], "error");
  EXPECT_EQ((*refused)["channelId"], channel);

  // Only grace1 joins again; grace2 stays unsubscribed.
  setChannelMember(s, channel, kGrace, true);
  grace1->send({{"type", "join"}, {"channelId", channel}});
  ASSERT_TRUE(grace1->waitFor("joined"));
  wire = post(s, channel, kAda);
  seen = grace1->waitFor("message");
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["message"]["id"], wire["id"]);
  // The second socket did not join again and stays out.
  ASSERT_TRUE(grace1->waitFor("unread-count-update"));
  ASSERT_TRUE(grace2->waitFor("unread-count-update"));
  expectNothingBeforeMarker(s, {grace1.get(), grace2.get()}, kGrace);
}

// Removing a member from a public channel does not cut off their subscription: the message still
// arrives.
TEST(RealtimeRevocation, LeavingAPublicChannelKeepsItReadable) {
  TestServer server;
  auto& s = server.services();
  auto channel = createChannel(s, true, {kLinus});
  auto linus = joined(server, "linus@demo.test", channel);
  setChannelMember(s, channel, kLinus, false);
  realtime::revokeChannelAccess(s, channel, kLinus);
  auto wire = post(s, channel, kAda);
  auto seen = linus->waitFor("message");
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["message"]["id"], wire["id"]);
}

TEST(RealtimeRevocation, LosingTheWorkspaceEndsItsChannelsBeforeTheSocketCloses) {
  TestServer server;
  auto& s = server.services();
  // A public channel with no members, so both linus and ada may join it.
  auto channel = createChannel(s, true, {});
  auto linus = joined(server, "linus@demo.test", channel);
  // Ada's session in another workspace keeps its channels.
  auto adaOrbit = std::make_unique<WsClient>(server.port());
  // An Orbit Labs session for ada, whose subscription to Orbit's general channel must survive
  // losing Demo Co.
  adaOrbit->authenticate(server.tokenFor("ada@demo.test", kOrbitLabs));
  adaOrbit->send({{"type", "join"}, {"channelId", kOrbitGeneral}});
  ASSERT_TRUE(adaOrbit->waitFor("joined"));
  auto adaDemo = joined(server, "ada@demo.test", channel);
  {
    auto conn = s.db.lock();
    // Membership is removed in the database first, then each socket is notified.
    conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id IN (?, ?)").bindAll(kDemoCo, kLinus, kAda).run();
  }
  realtime::notifyWorkspaceAccessRevoked(s, kDemoCo, kLinus);
  realtime::notifyWorkspaceAccessRevoked(s, kDemoCo, kAda);
  // No socket listens to the channel or the workspace any more, although the
  // sockets have not closed yet.
  EXPECT_EQ(s.bus.publish(events::channelTopic(channel), {{"type", "test-marker"}}), 0u);
  EXPECT_EQ(s.bus.publish(events::orgTopic(kDemoCo), {{"type", "test-marker"}}), 0u);
  EXPECT_EQ(s.bus.publish(events::channelTopic(kOrbitGeneral), {{"type", "test-marker"}}), 1u);

  // Each revoked socket sees the event first and is then closed with 4003.
  for (auto* c : {linus.get(), adaDemo.get()}) {
    auto event = c->waitFor("workspace-access-revoked");
    ASSERT_TRUE(event);
    auto closed = c->waitClose();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 4003);
  }
  // The Orbit socket receives the marker published to Orbit general above, so it stayed open.
  auto marker = adaOrbit->waitFor("test-marker");
  EXPECT_TRUE(marker);
}

}  // namespace
}  // namespace corvane::testing
