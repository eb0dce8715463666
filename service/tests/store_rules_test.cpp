// The read rule, the unread rule and the latest sequence number are each
// stated once in store/; the point checks, the listings and the events that
// use them must agree.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>

#include "seed/demo.hpp"
#include "store/channel_access.hpp"
#include "store/channels.hpp"
#include "store/messages.hpp"
#include "store/read_state.hpp"
#include "support.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
using namespace seed::demo_ids;

std::string makeChannel(db::Connection& conn, const std::string& orgId, bool isPublic, bool isDm,
                        const std::vector<std::string>& members) {
  static std::atomic<int> n{0};
  std::string id = "rules-channel-" + std::to_string(++n);
  conn.prepare("INSERT INTO channels (id, org_id, name, is_public, is_dm, created_at) VALUES (?, ?, ?, ?, ?, 0)")
      .bindAll(id, orgId, id, isPublic, isDm)
      .run();
  for (const auto& m : members) {
    conn.prepare("INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, 0)").bindAll(id, m).run();
  }
  return id;
}

std::int64_t addMessage(db::Connection& conn, const std::string& channelId, std::optional<std::string> userId) {
  db::Transaction tx(conn);
  store::NewMessage m;
  m.channelId = channelId;
  m.userId = std::move(userId);
  m.text = "x";
  m.createdAt = 1000;
  auto wire = store::insertMessage(conn, m);
  tx.commit();
  return wire.at("message_seq").get<std::int64_t>();
}

TEST(StoreRules, ChannelAccessVerdicts) {
  TestServer server;
  auto conn = server.services().db.lock();
  auto pub = makeChannel(*conn, kDemoCo, true, false, {});
  auto priv = makeChannel(*conn, kDemoCo, false, false, {kAda, kGrace});
  auto dm = makeChannel(*conn, kDemoCo, true, true, {kAda, kLinus});  // a DM is never public
  // Margaret keeps a channel row but has left the workspace.
  conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id = ?").bindAll(kDemoCo, kMargaret).run();
  makeChannel(*conn, kDemoCo, false, false, {kMargaret});

  using A = store::ChannelAccess;
  struct Case {
    const char* org;
    const char* user;
    std::string channel;
    A verdict;
  };
  for (const auto& c : std::vector<Case>{
           {kDemoCo, kLinus, pub, A::Granted},
           {kDemoCo, kLinus, priv, A::NotInChannel},
           {kDemoCo, kGrace, priv, A::Granted},
           {kDemoCo, kLinus, dm, A::Granted},
           {kDemoCo, kGrace, dm, A::NotInChannel},
           {kDemoCo, kAda, kOrbitGeneral, A::NoSuchChannel},  // a member there, but another workspace
           {kDemoCo, kAda, "no-such-channel", A::NoSuchChannel},
           {kDemoCo, kMargaret, pub, A::NotInWorkspace},
           {kOrbitLabs, kLinus, kOrbitGeneral, A::NotInWorkspace},
       }) {
    SCOPED_TRACE(std::string(c.user) + " " + c.channel);
    auto check = store::checkChannelAccess(*conn, c.org, c.user, c.channel);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.channel.has_value(), c.verdict != A::NoSuchChannel);
  }
}

// For every user and channel: the point check, the user's channel list and
// the channel's readers (who get unread counts) give the same answer.
TEST(StoreRules, PointCheckListingAndReadersAgree) {
  TestServer server;
  auto conn = server.services().db.lock();
  std::vector<std::string> channels = {
      makeChannel(*conn, kDemoCo, true, false, {}),
      makeChannel(*conn, kDemoCo, false, false, {kAda, kGrace}),
      makeChannel(*conn, kDemoCo, false, true, {kAda, kLinus}),
      makeChannel(*conn, kDemoCo, false, false, {kMargaret, kLinus}),
      kDemoLeadership, kDemoGeneral,
  };
  conn->prepare("DELETE FROM org_members WHERE org_id = ? AND user_id = ?").bindAll(kDemoCo, kMargaret).run();
  std::map<std::string, std::set<std::string>> readers;
  for (const auto& id : channels) {
    auto channel = store::findChannel(*conn, id);
    ASSERT_TRUE(channel);
    for (const auto& r : store::unreadForReaders(*conn, *channel, "")) readers[id].insert(r.userId);
  }
  int readable = 0;
  for (const char* user : {kAda, kGrace, kLinus, kMargaret}) {
    std::set<std::string> listed;
    for (const auto& c : store::visibleChannels(*conn, kDemoCo, user)) listed.insert(c["id"].get<std::string>());
    for (const auto& id : channels) {
      SCOPED_TRACE(std::string(user) + " " + id);
      bool may = store::mayRead(*conn, *store::findChannel(*conn, id), user);
      readable += may;
      EXPECT_EQ(listed.count(id) == 1, may);
      EXPECT_EQ(readers[id].count(user) == 1, may);
    }
  }
  // Ada 5 (not Margaret and Linus's), Grace 4, Linus 4, Margaret none (she left).
  EXPECT_EQ(readable, 13);
}

// Unread: after the read position, written by someone else, not deleted.
TEST(StoreRules, UnreadCountsAgreeEverywhere) {
  TestServer server;
  auto& s = server.services();
  std::string channel;
  {
    auto conn = s.db.lock();
    channel = makeChannel(*conn, kDemoCo, true, false, {});
    addMessage(*conn, channel, std::string(kGrace));   // 1
    addMessage(*conn, channel, std::nullopt);          // 2: no human author, counts for all
    addMessage(*conn, channel, std::string(kAda));     // 3
    auto deleted = addMessage(*conn, channel, std::string(kGrace));  // 4
    addMessage(*conn, channel, std::string(kGrace));   // 5
    conn->prepare("UPDATE messages SET deleted_at = 2000 WHERE channel_id = ? AND seq = ?")
        .bindAll(channel, deleted)
        .run();
    store::markRead(*conn, channel, kAda, 1, 1500);
  }
  std::map<std::string, std::int64_t> expected = {{kAda, 2}, {kGrace, 2}, {kLinus, 4}};

  auto conn = s.db.lock();
  auto info = store::findChannel(*conn, channel);
  std::map<std::string, std::int64_t> fromReaders;
  for (const auto& r : store::unreadForReaders(*conn, *info, "")) fromReaders[r.userId] = r.unreadCount;
  for (const auto& [user, count] : expected) {
    SCOPED_TRACE(user);
    EXPECT_EQ(store::readPosition(*conn, channel, user).unreadCount, count);
    EXPECT_EQ(fromReaders[user], count);
    for (const auto& c : store::visibleChannels(*conn, kDemoCo, user)) {
      if (c["id"] == channel) {
        EXPECT_EQ(c["unread_count"], count);
      }
    }
  }
}

// An empty channel has no latest number: the page answers null, the events 0,
// and a read mark stays at 0 whatever the client claims.
TEST(StoreRules, LatestSequenceOfAnEmptyChannel) {
  TestServer server;
  auto& s = server.services();
  std::string channel;
  {
    auto conn = s.db.lock();
    channel = makeChannel(*conn, kDemoCo, true, false, {});
    EXPECT_EQ(store::latestSeq(*conn, channel), std::nullopt);
    EXPECT_EQ(store::markRead(*conn, channel, kAda, 99, 5000).lastReadSeq, 0);
  }
  auto token = server.login("linus@demo.test");
  auto boot = server.call("GET", "/chat/channels/" + channel + "/bootstrap", std::nullopt, token);
  ASSERT_EQ(boot.status, 200) << boot.body;
  EXPECT_EQ(boot.json()["latestSeq"], nullptr);
  auto page = server.call("GET", "/chat/channels/" + channel + "/messages/paginated", std::nullopt, token);
  ASSERT_EQ(page.status, 200) << page.body;
  EXPECT_EQ(page.json()["latestSeq"], nullptr);

  WsClient client(server.port());
  client.authenticate(token);
  auto batch = client.waitFor("unread-count-batch");
  ASSERT_TRUE(batch);
  int seen = 0;
  for (const auto& u : (*batch)["updates"]) {
    if (u["channelId"] != channel) continue;
    ++seen;
    EXPECT_EQ(u["lastMessageSeq"], 0);
    EXPECT_EQ(u["unreadCount"], 0);
  }
  EXPECT_EQ(seen, 1);

  {
    auto conn = s.db.lock();
    addMessage(*conn, channel, std::string(kGrace));
    addMessage(*conn, channel, std::string(kGrace));
    EXPECT_EQ(store::latestSeq(*conn, channel), 2);
  }
}

}  // namespace
}  // namespace corvane::testing
