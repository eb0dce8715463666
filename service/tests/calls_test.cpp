// Calls against a real service with the demo workspace: Ada and Grace share a
// direct conversation; Linus is in the workspace but not in it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "events/bus.hpp"
#include "realtime/hub.hpp"
#include "seed/demo.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// In the demo workspace, Ada and Grace share this direct conversation. The general channel is open
// to all three users, Linus included.
const std::string kDm = ids::kDemoDmAdaGrace;
const std::string kGeneral = ids::kDemoGeneral;

std::string channelCalls(const std::string& channelId) { return "/chat/channels/" + channelId + "/calls"; }
std::string callPath(const std::string& callId, const std::string& rest = "") { return "/chat/calls/" + callId + rest; }

struct Users {
  std::string ada, grace, linus;
};

// Tokens for the three demo users, all in the same workspace.
Users signIn(TestServer& server) {
  return {server.tokenFor("ada@demo.test", ids::kDemoCo), server.tokenFor("grace@demo.test", ids::kDemoCo),
          server.tokenFor("linus@demo.test", ids::kDemoCo)};
}

// The newest message in the channel is where each call notice lands, so steps compare against it.
std::string lastText(TestServer& server, const std::string& token, const std::string& channelId) {
  auto body = server.call("GET", "/chat/channels/" + channelId + "/bootstrap", std::nullopt, token).json();
  return body.at("messages").back().at("text").get<std::string>();
}

// Yields "" when the user is not among the participants.
std::string statusOf(const json& call, const std::string& userId) {
  for (const auto& p : call.at("participants")) {
    if (p.at("userId") == userId) return p.at("status").get<std::string>();
  }
  return "";
}

// Call events seen on the capture after `from` (notices bring unread counts
// and notifications too), by type.
std::vector<json> callEventsSince(const BusCapture& capture, std::size_t from) {
  std::vector<json> out;
  auto events = capture.events();
  for (std::size_t i = from; i < events.size(); ++i) {
    // `rfind(prefix, 0) == 0` is a starts-with test, which keeps only the "call-" events.
    if (events[i].at("type").get<std::string>().rfind("call-", 0) == 0) out.push_back(events[i]);
  }
  return out;
}

std::vector<std::string> typesSince(const BusCapture& capture, std::size_t from) {
  std::vector<std::string> out;
  for (const auto& e : callEventsSince(capture, from)) out.push_back(e.at("type").get<std::string>());
  return out;
}

// Scans the whole capture from the start and returns the first event of the type, re-checking
// every 20 ms until the 5-second deadline.
std::optional<json> waitForEvent(const BusCapture& capture, const std::string& type,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : capture.events()) {
      if (e.at("type") == type) return e;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// Each step: who does what, then the call's status, each member's participant
// status, the notice it posts and the event Grace's sockets hear.
TEST(Calls, LifecycleInADirectConversation) {
  TestServer server;
  auto u = signIn(server);
  BusCapture graceHears(server, events::userTopic(ids::kGrace));
  BusCapture linusHears(server, events::userTopic(ids::kLinus));

  auto created = server.call("POST", channelCalls(kDm), json{{"kind", "audio"}}, u.ada);
  ASSERT_EQ(created.status, 201) << created.body;
  auto call = created.json().at("call");
  const auto id = call.at("id").get<std::string>();
  EXPECT_FALSE(created.json().at("authToken").get<std::string>().empty());
  EXPECT_EQ(call.at("status"), "ringing");
  EXPECT_EQ(call.at("createdBy"), ids::kAda);
  // The ringing window is fixed at 45000 in the call's own time units, measured from `startedAt`.
  EXPECT_EQ(call.at("ringExpiresAt").get<std::int64_t>() - call.at("startedAt").get<std::int64_t>(), 45000);
  EXPECT_EQ(statusOf(call, ids::kAda), "joined");
  EXPECT_EQ(lastText(server, u.ada, kDm), "Started an audio call.");
  EXPECT_EQ(typesSince(graceHears, 0), std::vector<std::string>{"call-started"});

  struct Step {
    std::string name, token, action;
    std::string status, ada, grace, notice;
    std::vector<std::string> events;
  };
  // Each repeat ("returns", "again") answers 200, changes nothing and sends no event, so the last
  // notice is still the previous step's. Only the first answer stops the ringing. Ending marks
  // both members left, and its notice carries a duration, so only its prefix is compared.
  const std::vector<Step> steps{
      {"grace answers", u.grace, "/join", "live", "joined", "joined", "Joined the call.",
       {"call-joined", "call-ringing-stopped"}},
      {"grace returns", u.grace, "/join", "live", "joined", "joined", "Joined the call.", {}},
      {"grace leaves", u.grace, "/leave", "live", "joined", "left", "Left the call.", {"call-left"}},
      {"grace leaves again", u.grace, "/leave", "live", "joined", "left", "Left the call.", {}},
      {"grace joins again", u.grace, "/join", "live", "joined", "joined", "Joined the call.", {"call-joined"}},
      {"ada ends", u.ada, "/end", "ended", "left", "left", "", {"call-ended"}},
      {"ada ends again", u.ada, "/end", "ended", "left", "left", "", {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // The event count is taken before each action, so only that step's events are compared.
    const auto seen = graceHears.events().size();
    auto res = server.call("POST", callPath(id, step.action), std::nullopt, step.token);
    ASSERT_EQ(res.status, 200) << res.body;
    auto after = res.json().at("call");
    EXPECT_EQ(after.at("status"), step.status);
    EXPECT_EQ(statusOf(after, ids::kAda), step.ada);
    EXPECT_EQ(statusOf(after, ids::kGrace), step.grace);
    auto text = lastText(server, u.ada, kDm);
    if (step.notice.empty()) {
      EXPECT_EQ(text.rfind("Call ended", 0), 0u) << text;
    } else {
      EXPECT_EQ(text, step.notice);
    }
    EXPECT_EQ(typesSince(graceHears, seen), step.events);
    if (!step.events.empty()) {
      auto last = callEventsSince(graceHears, seen).back();
      // For "call-ringing-stopped" the reason field is checked, and for other events the call
      // status they carry.
      if (last.at("type") == "call-ringing-stopped") {
        EXPECT_EQ(last.at("reason"), "answered");
      } else {
        EXPECT_EQ(last.at("call").at("status"), step.status);
      }
    }
  }
  // An ended call can no longer be joined, and the conversation has no active call left.
  EXPECT_EQ(server.call("POST", callPath(id, "/join"), std::nullopt, u.grace).status, 409);
  EXPECT_EQ(server.call("GET", "/chat/channels/" + kDm + "/calls/active", std::nullopt, u.ada).json().at("call"),
            json(nullptr));
  // Linus may not read the conversation: he hears nothing of it.
  EXPECT_TRUE(linusHears.events().empty());
}

TEST(Calls, RequestsAndAccess) {
  TestServer server;
  auto u = signIn(server);
  auto created = server.call("POST", channelCalls(kDm), json{{"kind", "video"}}, u.ada).json();
  const auto id = created.at("call").at("id").get<std::string>();
  const auto mediaToken = created.at("authToken").get<std::string>();
  // A media token does not open a session. Linus gets 403 for starting a call in the conversation,
  // but 404 for reading or joining its call, so the call's existence stays hidden. Grace may not
  // end Ada's call. Her leave without having joined answers 200 and changes nothing.
  runCases(server, {
      {"kind missing", "POST", channelCalls(kGeneral), u.ada, json::object(), 400},
      {"kind unknown", "POST", channelCalls(kGeneral), u.ada, json{{"kind", "screen"}}, 400},
      {"no token", "POST", channelCalls(kGeneral), "", json{{"kind", "audio"}}, 401},
      {"media token is no session", "GET", callPath(id), mediaToken, std::nullopt, 401},
      {"channel of another workspace", "POST", channelCalls(ids::kOrbitGeneral), u.ada, json{{"kind", "audio"}}, 404},
      {"conversation one is not in", "POST", channelCalls(kDm), u.linus, json{{"kind", "audio"}}, 403},
      {"second active call", "POST", channelCalls(kDm), u.grace, json{{"kind", "audio"}}, 409,
       [](const json& b) { EXPECT_EQ(b.at("error"), "This conversation already has an active call"); }},
      {"active call read", "GET", "/chat/channels/" + kDm + "/calls/active", u.grace, std::nullopt, 200,
       [&](const json& b) { EXPECT_EQ(b.at("call").at("id"), id); }},
      {"active call of a channel with none", "GET", "/chat/channels/" + kGeneral + "/calls/active", u.linus,
       std::nullopt, 200, [](const json& b) { EXPECT_TRUE(b.at("call").is_null()); }},
      {"call read", "GET", callPath(id), u.grace, std::nullopt, 200,
       [](const json& b) { EXPECT_EQ(b.at("call").at("kind"), "video"); }},
      {"call not readable", "GET", callPath(id), u.linus, std::nullopt, 404},
      {"unknown call", "GET", callPath("no-such-call"), u.ada, std::nullopt, 404},
      {"join not readable", "POST", callPath(id, "/join"), u.linus, std::nullopt, 404},
      {"end by another member", "POST", callPath(id, "/end"), u.grace, std::nullopt, 403},
      {"leave by one not in it", "POST", callPath(id, "/leave"), u.grace, std::nullopt, 200,
       [](const json& b) { EXPECT_EQ(b.at("call").at("status"), "ringing"); }},
  });
}

// Grace declining the direct conversation's call ends it for Ada too.
TEST(Calls, DeclineInADirectConversationEndsTheCall) {
  TestServer server;
  auto u = signIn(server);
  BusCapture adaHears(server, events::userTopic(ids::kAda));
  auto id = server.call("POST", channelCalls(kDm), json{{"kind", "video"}}, u.ada).json().at("call").at("id");
  auto res = server.call("POST", callPath(id, "/decline"), std::nullopt, u.grace);
  ASSERT_EQ(res.status, 200) << res.body;
  auto event = waitForEvent(adaHears, "call-declined");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->at("call").at("status"), "ended");
  EXPECT_EQ(statusOf(event->at("call"), ids::kGrace), "declined");
  EXPECT_EQ(lastText(server, u.ada, kDm).rfind("Call ended", 0), 0u);
  // After the decline ended the call, the conversation is free for a new one.
  EXPECT_EQ(server.call("POST", channelCalls(kDm), json{{"kind", "audio"}}, u.ada).status, 201);
}

// Four creates race for one channel, Ada's twice. Exactly one may win with 201 and the other three
// get 409. Each thread writes only its own slot of `statuses`, and the joins come before the
// counting.
TEST(Calls, RacingCreatesGiveOneCall) {
  TestServer server;
  auto u = signIn(server);
  std::array<int, 4> statuses{};
  std::vector<std::thread> racers;
  const std::array<std::string, 4> tokens{u.ada, u.grace, u.linus, u.ada};
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    racers.emplace_back([&, i] {
      statuses[i] = server.call("POST", channelCalls(kGeneral), json{{"kind", "audio"}}, tokens[i]).status;
    });
  }
  for (auto& t : racers) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 3);
}

TEST(Calls, UnansweredCallIsMissed) {
  TestServer server;
  auto u = signIn(server);
  // The ring time is shortened to 200 so the timeout fires within the wait.
  server.services().callRingMs = 200;
  BusCapture graceHears(server, events::userTopic(ids::kGrace));
  auto id = server.call("POST", channelCalls(kDm), json{{"kind", "audio"}}, u.ada).json().at("call").at("id");
  auto missed = waitForEvent(graceHears, "call-missed");
  ASSERT_TRUE(missed);
  EXPECT_EQ(missed->at("call").at("id"), id);
  EXPECT_EQ(missed->at("call").at("status"), "missed");
  // A timeout first stops the ringing, with reason "timeout", then marks the call missed and posts
  // "Call missed.".
  EXPECT_EQ(typesSince(graceHears, 0),
            (std::vector<std::string>{"call-started", "call-ringing-stopped", "call-missed"}));
  EXPECT_EQ(callEventsSince(graceHears, 0).at(1).at("reason"), "timeout");
  EXPECT_EQ(lastText(server, u.ada, kDm), "Call missed.");
}

// One person is in one call: starting or joining another leaves the first,
// which goes on for the others.
TEST(Calls, JoiningAnotherCallLeavesTheFirst) {
  TestServer server;
  auto u = signIn(server);
  // Ada starts a call in the general channel and Grace joins it. When Grace starts the direct
  // call, she is moved out of the first one, which stays live for Ada and posts "Left the call."
  // there.
  auto first = server.call("POST", channelCalls(kGeneral), json{{"kind", "audio"}}, u.ada).json().at("call").at("id");
  ASSERT_EQ(server.call("POST", callPath(first, "/join"), std::nullopt, u.grace).status, 200);
  auto second = server.call("POST", channelCalls(kDm), json{{"kind", "audio"}}, u.grace).json().at("call").at("id");
  auto a = server.call("GET", callPath(first), std::nullopt, u.ada).json().at("call");
  EXPECT_EQ(a.at("status"), "live");
  EXPECT_EQ(statusOf(a, ids::kGrace), "left");
  EXPECT_EQ(lastText(server, u.ada, kGeneral), "Left the call.");
  // Ada joining Grace's call leaves the first one, now empty: it ends.
  ASSERT_EQ(server.call("POST", callPath(second, "/join"), std::nullopt, u.ada).status, 200);
  EXPECT_EQ(server.call("GET", callPath(first), std::nullopt, u.ada).json().at("call").at("status"), "ended");
  EXPECT_EQ(server.call("GET", callPath(second), std::nullopt, u.ada).json().at("call").at("status"), "live");
}

// A window closed during a call: once the user's sockets have been gone for
// the presence grace time, they are out of the call.
TEST(Calls, AbsentUserLeavesAfterThePresenceGrace) {
  TestServer server;
  auto u = signIn(server);
  // The presence grace is shrunk to 100 ms before the socket connects, so the absence is noticed
  // quickly.
  auto limits = server.server().realtime().limits();
  limits.presenceGrace = std::chrono::milliseconds(100);
  server.server().realtime().setLimits(limits);
  auto id = server.call("POST", channelCalls(kGeneral), json{{"kind", "audio"}}, u.ada).json().at("call").at("id");
  {
    // Grace joins while her socket is open. Closing it at once and leaving the scope means she has
    // no sockets left.
    WsClient grace(server.port());
    grace.authenticate(u.grace);
    ASSERT_EQ(server.call("POST", callPath(id, "/join"), std::nullopt, u.grace).status, 200);
    grace.closeNow();
  }
  std::string status;
  // Polls up to 100 times, 30 ms apart, until Grace's participant status turns "left".
  for (int i = 0; i < 100 && status != "left"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    status = statusOf(server.call("GET", callPath(id), std::nullopt, u.ada).json().at("call"), ids::kGrace);
  }
  EXPECT_EQ(status, "left");
}

}  // namespace
}  // namespace corvane::testing
