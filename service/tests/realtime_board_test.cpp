// Presence derived from a user's sockets, and the grace period's tickets.

#include <gtest/gtest.h>

#include "realtime/presence_board.hpp"

namespace corvane::realtime {
namespace {

std::string shown(const std::optional<PresenceChange>& c) {
  return c ? std::string(presenceName(c->presence)) : "-";
}

TEST(PresenceBoard, FollowsTheLiveliestSocketAndHoldsThroughGrace) {
  PresenceBoard b;
  EXPECT_EQ(b.presenceOf("u"), Presence::Offline);
  EXPECT_EQ(shown(b.connect("u", 1)), "online");
  EXPECT_EQ(shown(b.connect("u", 2)), "-");
  EXPECT_EQ(shown(b.heartbeat("u", 2, Presence::Away)), "-");  // socket 1 is still online
  EXPECT_EQ(shown(b.heartbeat("u", 1, Presence::Away)), "away");
  EXPECT_EQ(shown(b.heartbeat("u", 9, Presence::Online)), "-");  // unknown socket changes nothing
  EXPECT_EQ(shown(b.heartbeat("u", 2, Presence::Online)), "online");

  auto first = b.disconnect("u", 2);  // the online one goes, the away one stays
  EXPECT_EQ(shown(first.change), "away");
  EXPECT_FALSE(first.expiryTicket);

  auto last = b.disconnect("u", 1);
  EXPECT_EQ(shown(last.change), "-");
  ASSERT_TRUE(last.expiryTicket);
  EXPECT_EQ(b.presenceOf("u"), Presence::Away);  // held during the grace period

  // Back within the grace period: the old ticket no longer turns them offline.
  EXPECT_EQ(shown(b.connect("u", 3)), "online");
  EXPECT_EQ(shown(b.expire("u", *last.expiryTicket)), "-");
  auto again = b.disconnect("u", 3);
  ASSERT_TRUE(again.expiryTicket);
  EXPECT_EQ(shown(b.expire("u", *last.expiryTicket)), "-");
  EXPECT_EQ(shown(b.expire("u", *again.expiryTicket)), "offline");
  EXPECT_EQ(shown(b.expire("u", *again.expiryTicket)), "-");
  EXPECT_EQ(b.presenceOf("u"), Presence::Offline);
  EXPECT_TRUE(b.lastSeenAt("u").has_value());
  EXPECT_FALSE(b.lastSeenAt("nobody").has_value());
}

TEST(PresenceBoard, HeartbeatStates) {
  EXPECT_EQ(heartbeatState("online"), Presence::Online);
  EXPECT_EQ(heartbeatState("away"), Presence::Away);
  for (const char* bad : {"offline", "busy", "", "Online"}) EXPECT_FALSE(heartbeatState(bad)) << bad;
}

}  // namespace
}  // namespace corvane::realtime
