// The realtime socket end to end: a real Beast WebSocket client against an
// in-process service on an ephemeral port.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <map>
#include <set>

#include "realtime/hub.hpp"
#include "realtime/publish.hpp"
#include "seed/demo.hpp"
#include "seed/demo_billing.hpp"
#include "support.hpp"
#include "util/ids.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
using namespace seed::demo_ids;

constexpr const char* kGeneral = kDemoGeneral;

// A channel of its own per test, so seeded messages never shift the counts.
std::string createChannel(app::Services& s, const std::string& orgId, bool isPublic,
                          const std::vector<std::string>& members) {
  // Distinct ids within one test binary, with a prefix that differs from the revocation tests'
  // channels.
  static std::atomic<int> n{0};
  std::string id = "rt-channel-" + std::to_string(++n);
  auto conn = s.db.lock();
  conn->prepare("INSERT INTO channels (id, org_id, name, is_public, is_dm, created_at) VALUES (?, ?, ?, ?, 0, 0)")
      .bindAll(id, orgId, id, isPublic)
      .run();
  for (const auto& m : members) {
    conn->prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, 0)")
        .bindAll(id, m)
        .run();
  }
  return id;
}

// Stores a message the way the messages endpoint does and announces it.
json postMessage(app::Services& s, const std::string& channelId, const std::string& userId,
                 std::int64_t createdAt = 1000) {
  // The seq is MAX + 1 per channel, so a fresh channel numbers its messages 1, 2, 3, and the
  // unread test relies on lastMessageSeq equal to the loop index. The SELECT and the INSERT share
  // one held lock.
  std::int64_t seq = 0;
  {
    auto conn = s.db.lock();
    auto st = conn->prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM messages WHERE channel_id = ?");
    st.bind(1, channelId);
    st.step();
    seq = st.integer(0);
    // The id is built from the channel and the seq, for example "m-rt-channel-3-2" for the second
    // message in rt-channel-3.
    conn->prepare("INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) VALUES (?, ?, ?, ?, 'hi', ?)")
        .bindAll("m-" + channelId + "-" + std::to_string(seq), channelId, seq, userId, createdAt)
        .run();
  }
  json wire = {{"id", "m-" + channelId + "-" + std::to_string(seq)},
               {"message_seq", seq},
               {"user_id", userId},
               {"text", "hi"},
               {"timestamp", createdAt}};
  // The announcement is made after the block above has released the database lock.
  realtime::notifyNewMessage(s, channelId, wire, userId);
  return wire;
}

// Frames on one user's topic arrive in order: after this marker arrives,
// nothing published to that user before it is still on its way.
void expectNextIsMarker(app::Services& s, WsClient& client, const std::string& userId) {
  realtime::publishToUser(s, userId, {{"type", "test-marker"}});
  auto f = client.next();
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["type"], "test-marker") << f->dump();
}

// Before authentication, every recognised frame type gets "Not authenticated", while unparsable
// text or a frame without a type gets "Malformed message". The socket survives all five, since the
// same client then authenticates.
TEST(Realtime, AuthHandshakeRefusesFramesBeforeAuth) {
  TestServer server;
  WsClient client(server.port());
  struct Case {
    std::string frame;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {R"({"type":"join","channelId":"0d000000-0000-4000-8000-000000000201"})", "Not authenticated"},
           {R"({"type":"mark-read","channelId":"x","timestamp":1})", "Not authenticated"},
           {R"({"type":"presence-heartbeat","state":"online"})", "Not authenticated"},
           {"not json", "Malformed message"},
           {R"({"channelId":"x"})", "Malformed message"},
       }) {
    client.sendText(c.frame);
    auto answer = client.next();
    ASSERT_TRUE(answer) << c.frame;
    EXPECT_EQ((*answer)["type"], "error") << c.frame;
    EXPECT_EQ((*answer)["error"], c.error) << c.frame;
  }

  // The hello reports the user and the workspace the login put on the token, Demo Co here.
  auto hello = client.authenticate(server.login("linus@demo.test"));
  EXPECT_EQ(hello["userId"], kLinus);
  EXPECT_EQ(hello["orgId"], kDemoCo);
  // The current counts follow at once, for every channel the user can see.
  auto batch = client.waitFor("unread-count-batch");
  ASSERT_TRUE(batch);
  std::set<std::string> ids;
  for (const auto& u : (*batch)["updates"]) ids.insert(u["channelId"].get<std::string>());
  EXPECT_TRUE(ids.count(kGeneral));
  // The batch lists the general channel but not the private leadership channel, where linus is not
  // a member.
  EXPECT_FALSE(ids.count(kDemoLeadership));

  client.send({{"type", "join"}, {"channelId", kGeneral}});
  auto joined = client.waitFor("joined");
  ASSERT_TRUE(joined);
  EXPECT_EQ((*joined)["channelId"], kGeneral);
}

// Each bad frame gets a fresh client, because a close ends the socket. A frame with no token fails
// the same way as a bad token.
TEST(Realtime, InvalidTokensCloseWith4001) {
  TestServer server;
  auto revoked = server.login("ada@demo.test");
  ASSERT_EQ(server.call("POST", "/main/auth/logout", std::nullopt, revoked).status, 204);
  auto valid = server.login("ada@demo.test");
  // Keeps the token up to and including its last dot and replaces the rest with "AAAA", so only
  // the final segment no longer matches.
  auto forged = valid.substr(0, valid.rfind('.') + 1) + "AAAA";
  for (const auto& frame : std::vector<json>{
           {{"type", "auth"}, {"token", "not-a-token"}},
           {{"type", "auth"}, {"token", forged}},
           {{"type", "auth"}, {"token", revoked}},
           {{"type", "auth"}},
       }) {
    WsClient client(server.port());
    client.send(frame);
    auto closed = client.waitClose();
    ASSERT_TRUE(closed) << frame.dump();
    EXPECT_EQ(closed->code, 4001) << frame.dump();
    EXPECT_EQ(closed->reason, "Session invalidated");
  }
}

// One socket per email is created on first use and reused. Ada's session is bound to Demo Co, so
// the Orbit channel is refused even though she belongs to Orbit Labs.
TEST(Realtime, JoinOnlyChannelsTheUserMayRead) {
  TestServer server;
  auto& s = server.services();
  auto privateForAda = createChannel(s, kDemoCo, false, {kAda});
  struct Case {
    const char* email;
    std::string channelId;
    bool allowed;
  };
  std::map<std::string, std::unique_ptr<WsClient>> clients;
  for (const auto& c : std::vector<Case>{
           {"linus@demo.test", kGeneral, true},
           {"linus@demo.test", kDemoLeadership, false},        // private, not a member
           {"linus@demo.test", privateForAda, false},
           {"linus@demo.test", kOrbitGeneral, false},          // another organization
           {"linus@demo.test", "no-such-channel", false},
           {"ada@demo.test", kDemoLeadership, true},
           {"ada@demo.test", privateForAda, true},
           {"ada@demo.test", kOrbitGeneral, false},            // a member there, but this session is Demo Co
       }) {
    auto& client = clients[c.email];
    if (!client) {
      client = std::make_unique<WsClient>(server.port());
      client->authenticate(server.login(c.email));
      // Consuming the batch first makes next() return the join answer.
      ASSERT_TRUE(client->waitFor("unread-count-batch"));
    }
    client->send({{"type", "join"}, {"channelId", c.channelId}});
    auto answer = client->next();
    ASSERT_TRUE(answer);
    // Both the success and the refusal echo the channelId.
    EXPECT_EQ((*answer)["type"], c.allowed ? "joined" : "error") << c.email << " " << c.channelId;
    EXPECT_EQ((*answer)["channelId"], c.channelId);
  }
}

// Two logins by the same person are separate sessions. Logging out the first must close both
// sockets on it and leave the socket on the second usable.
TEST(Realtime, LogoutClosesThatSessionsSocketsOnly) {
  TestServer server;
  auto first = server.login("ada@demo.test");
  auto second = server.login("ada@demo.test");
  WsClient a(server.port()), b(server.port()), other(server.port());
  a.authenticate(first);
  b.authenticate(first);
  other.authenticate(second);

  ASSERT_EQ(server.call("POST", "/main/auth/logout", std::nullopt, first).status, 204);
  for (auto* c : {&a, &b}) {
    auto closed = c->waitClose();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 4001);
    EXPECT_EQ(closed->reason, "Session invalidated");
  }
  other.send({{"type", "join"}, {"channelId", kGeneral}});
  EXPECT_TRUE(other.waitFor("joined"));
}

TEST(Realtime, LostMembershipSendsReplacementAndCloses4003) {
  TestServer server;
  auto& s = server.services();
  WsClient ada(server.port()), linus(server.port());
  auto adaDemoCo = server.login("ada@demo.test");
  ada.authenticate(adaDemoCo);
  linus.authenticate(server.login("linus@demo.test"));
  {
    auto conn = s.db.lock();
    conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id IN (?, ?)").bindAll(kDemoCo, kAda, kLinus).run();
    // Linus's other workspace goes too, so he is left with none.
    conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id = ?").bindAll(kLumenWorks, kLinus).run();
  }
  realtime::notifyWorkspaceAccessRevoked(s, kDemoCo, kAda);
  realtime::notifyWorkspaceAccessRevoked(s, kDemoCo, kLinus);

  struct Case {
    WsClient* client;
    json replacementOrgId;
  };
  // Ada still belongs to Orbit Labs; Linus belongs nowhere else.
  for (const auto& c : {Case{&ada, kOrbitLabs}, Case{&linus, nullptr}}) {
    auto event = c.client->waitFor("workspace-access-revoked");
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["orgId"], kDemoCo);
    EXPECT_EQ((*event)["replacementOrgId"], c.replacementOrgId);
    // The replacement token must verify either way. An absent orgId is compared as JSON null.
    auto check = s.tokens.verify((*event)["replacementToken"].get<std::string>(), util::nowSeconds());
    ASSERT_TRUE(check);
    EXPECT_EQ(check.claims->orgId ? json(*check.claims->orgId) : json(nullptr), c.replacementOrgId);
    auto closed = c.client->waitClose();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, 4003);
    EXPECT_EQ(closed->reason, "Workspace access revoked");
  }

  // A new socket with a token for the lost workspace is turned away the same way.
  WsClient again(server.port());
  // The old Demo Co token is answered with the revocation event and close code 4003, not the 4001
  // used for invalid tokens.
  again.send({{"type", "auth"}, {"token", adaDemoCo}});
  auto event = again.waitFor("workspace-access-revoked");
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)["replacementOrgId"], kOrbitLabs);
  auto closed = again.waitClose();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->code, 4003);
}

TEST(Realtime, UnreadUpdatesAndReadAcks) {
  TestServer server;
  auto& s = server.services();
  // A public channel with no members, which linus never joins yet still gets counts for, and a
  // private one for ada and grace.
  auto channel = createChannel(s, kDemoCo, true, {});
  auto secret = createChannel(s, kDemoCo, false, {kAda, kGrace});
  WsClient ada(server.port()), grace(server.port()), linus(server.port());
  ada.authenticate(server.login("ada@demo.test"));
  grace.authenticate(server.login("grace@demo.test"));
  linus.authenticate(server.login("linus@demo.test"));
  for (auto* c : {&ada, &grace, &linus}) ASSERT_TRUE(c->waitFor("unread-count-batch"));
  ada.send({{"type", "join"}, {"channelId", channel}});
  ASSERT_TRUE(ada.waitFor("joined"));

  // Grace writes three messages (timestamps 1000, 2000, 3000).
  for (int i = 1; i <= 3; ++i) {
    auto wire = postMessage(s, channel, kGrace, i * 1000);
    auto message = ada.waitFor("message");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["channelId"], channel);
    EXPECT_EQ((*message)["message"]["id"], wire["id"]);
    // Every other reader gets their count, joined to the channel or not.
    for (auto* reader : {&ada, &linus}) {
      auto update = reader->waitFor("unread-count-update");
      ASSERT_TRUE(update);
      EXPECT_EQ(*update, (json{{"type", "unread-count-update"}, {"channelId", channel},
                               {"unreadCount", i}, {"lastMessageSeq", i}}));
    }
  }
  // Grace, the author, must receive no count, so the marker is her next frame.
  expectNextIsMarker(s, grace, kGrace);  // the author gets no count of their own message

  struct Case {
    json frame;
    std::int64_t unread;
    std::int64_t lastReadSeq;
  };
  // The cases build on each other's read position: seq 2 leaves 1 of 3 unread; seq 1 does not move
  // back; timestamp 1500 covers only message 1 at 1000 and also does not move back; seq 99 is held
  // to the newest, 3, with 0 unread.
  for (const auto& c : std::vector<Case>{
           {{{"lastReadSeq", 2}}, 1, 2},
           {{{"lastReadSeq", 1}}, 1, 2},             // never backwards
           {{{"timestamp", 1500}}, 1, 2},            // by time: message 1 only, still not backwards
           {{{"lastReadSeq", 99}}, 0, 3},            // never past the newest
       }) {
    json frame = c.frame;
    frame["type"] = "mark-read";
    frame["channelId"] = channel;
    // Frames without a timestamp get 5000, later than every message. The first case still lands on
    // seq 2, so lastReadSeq decides over the timestamp when both are sent.
    if (!frame.contains("timestamp")) frame["timestamp"] = 5000;
    linus.send(frame);
    auto ack = linus.waitFor("mark-read-ack");
    ASSERT_TRUE(ack) << frame.dump();
    EXPECT_EQ(*ack, (json{{"type", "mark-read-ack"}, {"channelId", channel},
                          {"unreadCount", c.unread}, {"lastReadSeq", c.lastReadSeq}}))
        << frame.dump();
  }

  // The count survives a new socket: the batch on authentication carries it.
  postMessage(s, channel, kGrace, 4000);
  ASSERT_TRUE(linus.waitFor("unread-count-update"));
  ASSERT_TRUE(ada.waitFor("unread-count-update"));
  WsClient linus2(server.port());
  linus2.authenticate(server.login("linus@demo.test"));
  auto batch = linus2.waitFor("unread-count-batch");
  ASSERT_TRUE(batch);
  bool found = false;
  for (const auto& u : (*batch)["updates"]) {
    if (u["channelId"] == channel) {
      found = true;
      EXPECT_EQ(u["unreadCount"], 1);
      EXPECT_EQ(u["lastMessageSeq"], 4);
    }
  }
  EXPECT_TRUE(found);

  // Private channels: only members hear of them, and others cannot mark them.
  postMessage(s, secret, kGrace);
  auto update = ada.waitFor("unread-count-update");
  ASSERT_TRUE(update);
  EXPECT_EQ((*update)["channelId"], secret);
  // The secret channel's update reaches ada, a member. The marker shows linus got nothing, and his
  // mark-read there is refused with the channelId.
  expectNextIsMarker(s, linus, kLinus);
  linus.send({{"type", "mark-read"}, {"channelId", secret}, {"timestamp", 1}, {"lastReadSeq", 1}});
  auto refused = linus.waitFor("error");
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["channelId"], secret);
}

TEST(Realtime, PresenceBatchesAndOfflineAfterGrace) {
  TestServer server;
  auto& s = server.services();
  auto limits = server.server().realtime().limits();
  // The grace period is shortened to 200 ms so the switch to offline arrives within the test.
  limits.presenceGrace = std::chrono::milliseconds(200);
  server.server().realtime().setLimits(limits);

  WsClient ada(server.port());
  ada.watchPresence();
  ada.authenticate(server.login("ada@demo.test"));
  // Reads up to ten presence batches and returns linus's state from the first batch that lists
  // him. It returns "none" if no batch arrives or ten pass without him.
  auto presenceOfLinus = [&](WsClient& c) -> std::string {
    for (int i = 0; i < 10; ++i) {
      auto batch = c.waitFor("presence-batch");
      if (!batch) return "none";
      for (const auto& u : (*batch)["users"]) {
        if (u["userId"] == kLinus) return u["presence"].get<std::string>();
      }
    }
    return "none";
  };

  auto linus = std::make_unique<WsClient>(server.port());
  linus->authenticate(server.login("linus@demo.test"));
  EXPECT_EQ(presenceOfLinus(ada), "online");
  linus->send({{"type", "presence-heartbeat"}, {"state", "away"}});
  EXPECT_EQ(presenceOfLinus(ada), "away");
  EXPECT_EQ(realtime::presenceOf(s, {kLinus}).at(0).presence, "away");
  // "busy" is not an accepted heartbeat state and is answered with an error.
  linus->send({{"type", "presence-heartbeat"}, {"state", "busy"}});
  EXPECT_TRUE(linus->waitFor("error"));
  linus->send({{"type", "presence-heartbeat"}, {"state", "online"}});
  EXPECT_EQ(presenceOfLinus(ada), "online");

  // Destroying the client closes its socket. Once the 200 ms grace period passes, linus is
  // reported offline.
  linus.reset();
  EXPECT_EQ(presenceOfLinus(ada), "offline");
  // Results follow the input order. A never-seen user is offline and has no lastSeenAt.
  auto entry = realtime::presenceOf(s, {kLinus, "never-seen"});
  EXPECT_EQ(entry.at(0).presence, "offline");
  EXPECT_TRUE(entry.at(0).lastSeenAt.has_value());
  EXPECT_EQ(entry.at(1).presence, "offline");
  EXPECT_FALSE(entry.at(1).lastSeenAt.has_value());

  // The profile card's time zone and last activity outlive the socket.
  auto conn = s.db.lock();
  auto st = conn->prepare("SELECT timezone, last_seen_at FROM users WHERE id = ?");
  st.bind(1, kLinus);
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.optionalText(0), "Europe/Berlin");
  // The stored timezone and last_seen_at outlive the socket, and the stored time equals the
  // in-memory lastSeenAt.
  EXPECT_EQ(st.optionalInteger(1), entry.at(0).lastSeenAt);
}

TEST(Realtime, SlowConsumerIsDroppedWhileOthersKeepUp) {
  TestServer server;
  auto& s = server.services();
  auto& hub = server.server().realtime();
  auto limits = hub.limits();
  // With 128 KiB events, only eight fit in 1 MiB, so the byte limit is reached long before the
  // 64-message limit.
  limits.maxQueuedBytes = 1024 * 1024;
  limits.maxQueuedMessages = 64;
  hub.setLimits(limits);
  auto channel = createChannel(s, kDemoCo, true, {});

  // The paused reader's small receive buffer keeps what waits in the kernel,
  // and so what it must read through before it sees the close, short.
  WsClient fast(server.port()), slow(server.port(), "", 64 * 1024);
  for (auto* c : {&fast, &slow}) {
    c->authenticate(server.login("linus@demo.test"));
    c->send({{"type", "join"}, {"channelId", channel}});
    ASSERT_TRUE(c->waitFor("joined"));
  }
  // The slow client stops reading, so events pile up for it once the kernel buffers fill.
  slow.pauseReading();
  ASSERT_EQ(hub.openConnections(), 2u);

  const std::string payload(128 * 1024, 'x');
  int sent = 0;
  // The kernel buffers on both sides absorb some data before the backlog grows.
  while (hub.openConnections() == 2 && sent < 1000) {
    realtime::publishToChannel(s, channel, {{"type", "message-edited"}, {"channelId", channel}, {"n", sent}, {"text", payload}});
    ++sent;
    auto got = fast.waitFor("message-edited");
    ASSERT_TRUE(got) << "the reading client fell behind at " << sent;
    ASSERT_EQ((*got)["n"], sent - 1);
  }
  // Exactly one connection, the fast one, remains.
  EXPECT_EQ(hub.openConnections(), 1u) << "after " << sent << " events";
  slow.resumeReading();
  // Only a guard against hanging: on a loaded machine the backlog still
  // takes a while to read.
  EXPECT_TRUE(slow.waitClose(std::chrono::seconds(60)));
  // The fast socket still answers a join after the slow one is dropped.
  fast.send({{"type", "join"}, {"channelId", channel}});
  EXPECT_TRUE(fast.waitFor("joined"));
}

// The status line a browser-like upgrade request from `origin` gets.
int upgradeStatus(unsigned short port, const std::string& origin) {
  namespace net = boost::asio;
  // A raw TCP request, so the Origin header can be set exactly or left out.
  net::io_context ioc;
  net::ip::tcp::socket sock(ioc);
  sock.connect({net::ip::make_address("127.0.0.1"), port});
  std::string req =
      "GET /chat/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
      "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\n";
  if (!origin.empty()) req += "Origin: " + origin + "\r\n";
  req += "\r\n";
  net::write(sock, net::buffer(req));
  std::string head;
  // Only the status line is read.
  net::read_until(sock, net::dynamic_buffer(head), "\r\n");
  // "HTTP/1.1 101 Switching Protocols"
  return std::stoi(head.substr(9, 3));
}

TEST(Realtime, RefusesPagesFromOtherOrigins) {
  TestServer server;
  struct Case {
    std::string origin;
    int status;
  };
  // Accepted origins are the custom scheme, localhost:5173, the server's own address, and no
  // Origin at all. Any other host, or localhost on another port, gets 403.
  for (const auto& c : std::vector<Case>{
           {"corvane://app", 101},
           {"http://localhost:5173", 101},
           {"http://127.0.0.1:" + std::to_string(server.port()), 101},
           {"", 101},  // not a browser
           {"https://evil.example", 403},
           {"http://localhost:5174", 403},
       }) {
    EXPECT_EQ(upgradeStatus(server.port(), c.origin), c.status) << c.origin;
  }
}

}  // namespace
}  // namespace corvane::testing
