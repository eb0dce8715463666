// Channel history, posting and access against a real service with the demo
// workspace (whose "history" channel holds 5,000 messages, seq 1..5000).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "chat_api/messages_call_notices.hpp"
#include "events/bus.hpp"
#include "seed/demo.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Posts in the tests below land after the seeded messages of this channel.
const std::string kRandom = ids::kDemoRandom;
// The demo seed puts six messages in random (grace's poll, two app deliveries, three unread lines); posts follow them.
constexpr std::int64_t kSeededInRandom = 6;
// The demo's leadership channel: two posts and two shared files.
constexpr std::size_t kSeededInLeadership = 4;
const std::string kDm = ids::kDemoDmAdaGrace;
const std::string kOrbitGeneral = ids::kOrbitGeneral;

// Lists the message_seq of each message in a response, in the order given.
std::vector<std::int64_t> seqsOf(const json& body) {
  std::vector<std::int64_t> out;
  for (const auto& m : body.at("messages")) out.push_back(m.at("message_seq").get<std::int64_t>());
  return out;
}

// Inclusive range; empty when first > last, which page() uses for an empty page.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> out;
  for (auto s = first; s <= last; ++s) out.push_back(s);
  return out;
}

// The page holds exactly seqs first..last (empty when first > last), oldest
// first, with the given hasMore.
std::function<void(const json&)> page(std::int64_t first, std::int64_t last, bool hasMore) {
  // Captures by value so the check outlives the call. oldestSeq is null on an empty page, else the
  // first seq.
  return [=](const json& b) {
    EXPECT_EQ(seqsOf(b), range(first, last));
    EXPECT_EQ(b.at("hasMore"), hasMore);
    EXPECT_EQ(b.at("oldestSeq"), first <= last ? json(first) : json(nullptr));
  };
}

std::string historyPath(const std::string& rest) {
  return std::string("/chat/channels/") + ids::kDemoHistory + rest;
}

// The cursors are exclusive: beforeSeq=51 returns up to 50, afterSeq=4899 starts at 4900. hasMore
// tells whether messages remain beyond the page in its direction, not whether the page was full.
// beforeSeq=51 with limit 50 returns 1..50 with hasMore false, while afterSeq=4899 with limit 100
// returns 4900..4999 with hasMore true because 5000 remains.
TEST(Messages, BootstrapAndPagingBoundaries) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto history = [](const std::string& query) { return historyPath("/messages/paginated" + query); };
  runCases(server, {
      {"bootstrap: newest 50", "GET", historyPath("/bootstrap"), ada, std::nullopt, 200,
       [](const json& b) {
         page(4951, 5000, true)(b);
         EXPECT_EQ(b["latestSeq"], 5000);
       }},
      {"bootstrap limit is capped", "GET", historyPath("/bootstrap?limit=500"), ada, std::nullopt, 200,
       page(4901, 5000, true)},
      {"no cursor: newest page", "GET", history("?limit=10"), ada, std::nullopt, 200,
       [](const json& b) {
         page(4991, 5000, true)(b);
         EXPECT_EQ(b["latestSeq"], 5000);
         EXPECT_EQ(b["newestSeq"], 5000);
       }},
      {"older page", "GET", history("?beforeSeq=4951&limit=50"), ada, std::nullopt, 200, page(4901, 4950, true)},
      {"page reaching seq 1 exactly", "GET", history("?beforeSeq=51&limit=50"), ada, std::nullopt, 200, page(1, 50, false)},
      {"page shorter than its limit", "GET", history("?beforeSeq=50&limit=50"), ada, std::nullopt, 200, page(1, 49, false)},
      {"nothing before seq 1", "GET", history("?beforeSeq=1"), ada, std::nullopt, 200, page(1, 0, false)},
      {"limit over the cap is cut to 100", "GET", history("?beforeSeq=4000&limit=1000"), ada, std::nullopt, 200,
       page(3900, 3999, true)},
      {"catch-up with more left", "GET", history("?afterSeq=4899&limit=100"), ada, std::nullopt, 200,
       page(4900, 4999, true)},
      {"catch-up to the end", "GET", history("?afterSeq=4990&limit=100"), ada, std::nullopt, 200,
       [](const json& b) {
         page(4991, 5000, false)(b);
         EXPECT_EQ(b["latestSeq"], 5000);
       }},
      {"catch-up when current", "GET", history("?afterSeq=5000"), ada, std::nullopt, 200, page(1, 0, false)},
      {"afterSeq 0 starts at the beginning", "GET", history("?afterSeq=0&limit=3"), ada, std::nullopt, 200,
       page(1, 3, true)},
      {"before a message id", "GET", history("?beforeId=0d000000-0000-4000-9207-000000000100&limit=50"), ada,
       std::nullopt, 200, page(50, 99, true)},
      {"unknown message id", "GET", history("?beforeId=nope"), ada, std::nullopt, 404},
      {"non-numeric seq", "GET", history("?beforeSeq=abc"), ada, std::nullopt, 400},
      {"negative seq", "GET", history("?afterSeq=-1"), ada, std::nullopt, 400},
      {"fractional seq", "GET", history("?beforeSeq=10.5"), ada, std::nullopt, 400},
      {"empty seq", "GET", history("?beforeSeq="), ada, std::nullopt, 400},
      {"huge seq", "GET", history("?beforeSeq=99999999999999999999"), ada, std::nullopt, 400},
      {"two cursors", "GET", history("?beforeSeq=10&afterSeq=5"), ada, std::nullopt, 400},
      {"zero limit", "GET", history("?limit=0"), ada, std::nullopt, 400},
      {"non-numeric limit", "GET", history("?limit=ten"), ada, std::nullopt, 400},
  });
}

// Reads the first 100 messages of history and checks the fields every page row carries.
TEST(Messages, WireRecordsOfAPage) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto res = server.call("GET", historyPath("/messages/paginated?afterSeq=0&limit=100"), std::nullopt, ada);
  ASSERT_EQ(res.status, 200);
  std::int64_t previousTime = 0;
  std::set<std::string> authors;
  const auto body = res.json();
  for (const auto& m : body["messages"]) {
    auto id = m.at("id").get<std::string>();
    // The interface reads a numeric id as the sequence number.
    EXPECT_NE(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_EQ(m.at("channel_id"), ids::kDemoHistory);
    // Timestamps never decrease along the page.
    EXPECT_GE(m.at("timestamp").get<std::int64_t>(), previousTime);
    previousTime = m.at("timestamp").get<std::int64_t>();
    EXPECT_EQ(m.at("edited"), false);
    EXPECT_EQ(m.at("deleted"), false);
    EXPECT_EQ(m.at("attachments"), json::array());
    authors.insert(m.at("user_id").get<std::string>());
  }
  EXPECT_GE(authors.size(), 3u);
}

// A private channel refuses a workspace member who is not in it with 403. A channel outside the
// token's workspace answers 404, even for a user who belongs to both workspaces. A token with no
// workspace gets 403.
TEST(Messages, AccessFollowsWorkspaceAndChannelMembership) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  // Logs in without choosing a workspace, giving the unbound token used by the last case.
  auto adaUnbound = server.login("ada@demo.test", true);
  auto grace = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  const std::string leadership = std::string("/chat/channels/") + ids::kDemoLeadership;
  const json hello = {{"text", "<p>hello</p>"}};
  runCases(server, {
      {"member of a private channel reads it", "GET", leadership + "/bootstrap", ada, std::nullopt, 200,
       [](const json& b) { EXPECT_EQ(b["messages"].size(), kSeededInLeadership); }},
      {"non-member cannot read a private channel", "GET", leadership + "/bootstrap", linus, std::nullopt, 403},
      {"non-member cannot page a private channel", "GET", leadership + "/messages/paginated?afterSeq=0", linus,
       std::nullopt, 403},
      {"non-member cannot post in a private channel", "POST", leadership + "/messages", linus, hello, 403},
      {"non-member cannot read a DM", "GET", "/chat/channels/" + kDm + "/bootstrap", linus, std::nullopt, 403},
      {"any workspace member reads a public channel", "GET", historyPath("/bootstrap"), linus, std::nullopt, 200},
      {"another workspace's channel", "GET", "/chat/channels/" + kOrbitGeneral + "/bootstrap", ada, std::nullopt, 404},
      {"posting into another workspace's channel", "POST", "/chat/channels/" + kOrbitGeneral + "/messages", ada,
       hello, 404},
      {"a channel of the caller's other workspace is out of this session", "GET",
       historyPath("/bootstrap"), grace, std::nullopt, 404},
      {"unknown channel", "GET", "/chat/channels/no-such-channel/bootstrap", ada, std::nullopt, 404},
      {"no token", "GET", historyPath("/bootstrap"), "", std::nullopt, 401},
      {"token without a workspace", "GET", historyPath("/bootstrap"), adaUnbound, std::nullopt, 403},
  });
  // Nothing was stored by the refused posts.
  auto res = server.call("GET", leadership + "/bootstrap", std::nullopt, ada);
  // Seqs start at 1, so a latestSeq still equal to the seeded count shows that no refused post
  // took a number.
  EXPECT_EQ(res.json()["latestSeq"], kSeededInLeadership);
}

// The text is stored exactly as sent, markup included, and the one bus event carries the same
// message the response returns.
TEST(Messages, PostingStoresAsGivenAndPublishes) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  std::vector<json> events;
  const std::string html = "<p>Hi <strong>team</strong> <img src=x onerror=alert(1)></p>";
  HttpResult res;
  {
    // The capture is scoped so that it stops before the checks, holding only the post's event.
    BusCapture capture(server, events::channelTopic(kRandom));
    res = server.call("POST", "/chat/channels/" + kRandom + "/messages", json{{"text", html}}, ada);
    events = capture.events();
  }
  ASSERT_EQ(res.status, 201) << res.body;
  auto message = res.json()["message"];
  EXPECT_EQ(message["text"], html);  // the interface sanitises on display
  EXPECT_EQ(message["user_id"], ids::kAda);
  EXPECT_EQ(message["channel_id"], kRandom);
  // With six seeded messages the first post gets seq 7 and the next one seq 8.
  EXPECT_EQ(message["message_seq"], kSeededInRandom + 1);
  EXPECT_EQ(message["attachments"], json::array());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["type"], "message");
  EXPECT_EQ(events[0]["channelId"], kRandom);
  EXPECT_EQ(events[0]["message"], message);

  auto boot = server.call("GET", "/chat/channels/" + kRandom + "/bootstrap", std::nullopt, ada).json();
  ASSERT_EQ(boot["messages"].size(), kSeededInRandom + 1u);
  EXPECT_EQ(boot["messages"].back(), message);
  // All seven messages fit on one bootstrap page, so hasMore is false.
  EXPECT_EQ(boot["hasMore"], false);
  EXPECT_EQ(boot["latestSeq"], kSeededInRandom + 1);

  auto second = server.call("POST", "/chat/channels/" + kRandom + "/messages", json{{"text", "again"}}, ada);
  EXPECT_EQ(second.json()["message"]["message_seq"], kSeededInRandom + 2);
}

// The text cap is 40,000 bytes inclusive. Text or attachments must be present, and every
// attachment id must be a string naming an upload the caller may attach.
TEST(Messages, PostingRefusesBadBodies) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  const std::string path = "/chat/channels/" + kRandom + "/messages";
  runCases(server, {
      {"no text and no attachments", "POST", path, ada, json::object(), 400},
      {"blank text", "POST", path, ada, json{{"text", " \n\t "}}, 400},
      {"empty attachment list and no text", "POST", path, ada, json{{"text", ""}, {"attachmentIds", json::array()}}, 400},
      {"text of the wrong type", "POST", path, ada, json{{"text", 42}}, 400},
      {"text over the size cap", "POST", path, ada, json{{"text", std::string(40001, 'a')}}, 400},
      {"text at the size cap", "POST", path, ada, json{{"text", std::string(40000, 'a')}}, 201},
      {"attachments not a list", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", "f1"}}, 400},
      {"attachment ids not text", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", {1}}}, 400},
      {"unknown attachment", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", {"missing"}}}, 400},
  });
  // Only the accepted post took a number.
  auto boot = server.call("GET", "/chat/channels/" + kRandom + "/bootstrap", std::nullopt, ada).json();
  // Only the one accepted post took a number, so latestSeq is 7.
  EXPECT_EQ(boot["latestSeq"], kSeededInRandom + 1);
}

// Writes a file row directly, with fixed size 1234, type image/png and creation time, deriving the
// storage key and the name from the id.
void insertFile(TestServer& server, const std::string& id, const char* uploader, const char* org) {
  auto conn = server.services().db.lock();
  conn->prepare(
          "INSERT INTO files (id, org_id, uploaded_by, storage_key, name, size, content_type, created_at) "
          "VALUES (?, ?, ?, ?, ?, 1234, 'image/png', 1700000000000)")
      .bindAll(id, org, uploader, "uploads/" + id + ".png", id + ".png")
      .run();
}

// Repeated ids collapse to one attachment, kept in the order of first mention. A message may have
// attachments and empty text.
TEST(Messages, AttachmentsAreClaimedOnceByTheirUploader) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  insertFile(server, "file-a", ids::kAda, ids::kDemoCo);
  insertFile(server, "file-b", ids::kAda, ids::kDemoCo);
  insertFile(server, "file-grace", ids::kGrace, ids::kDemoCo);
  insertFile(server, "file-orbit", ids::kAda, ids::kOrbitLabs);
  const std::string path = "/chat/channels/" + kRandom + "/messages";

  // Three ids, one repeated, give two attachments: file-b, then file-a.
  auto res = server.call("POST", path, json{{"attachmentIds", {"file-b", "file-a", "file-b"}}}, ada);
  ASSERT_EQ(res.status, 201) << res.body;
  auto attachments = res.json()["message"]["attachments"];
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0]["id"], "file-b");  // in the order given
  EXPECT_EQ(attachments[1]["id"], "file-a");
  EXPECT_EQ(attachments[1]["key"], "uploads/file-a.png");
  EXPECT_EQ(attachments[1]["name"], "file-a.png");
  EXPECT_EQ(attachments[1]["size"], 1234);
  EXPECT_EQ(attachments[1]["content_type"], "image/png");
  EXPECT_EQ(attachments[1]["uploaded_by"], ids::kAda);
  EXPECT_EQ(attachments[1]["transcode_status"], nullptr);
  EXPECT_EQ(res.json()["message"]["text"], "");

  // A file already attached, another user's upload and another workspace's upload are all refused
  // with 400; only the uploader can attach a file.
  runCases(server, {
      {"already attached", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", {"file-a"}}}, 400},
      {"someone else's upload", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", {"file-grace"}}}, 400},
      {"upload of another workspace", "POST", path, ada, json{{"text", "x"}, {"attachmentIds", {"file-orbit"}}}, 400},
      {"its uploader attaches it", "POST", path, grace, json{{"text", "x"}, {"attachmentIds", {"file-grace"}}}, 201},
  });
  auto boot = server.call("GET", "/chat/channels/" + kRandom + "/bootstrap", std::nullopt, ada).json();
  ASSERT_EQ(boot["messages"].size(), kSeededInRandom + 2u);
  // Index kSeededInRandom (6) is the first post, seq 7.
  EXPECT_EQ(boot["messages"][kSeededInRandom]["attachments"], attachments);
  EXPECT_EQ(boot["messages"][kSeededInRandom + 1]["attachments"][0]["id"], "file-grace");
}

// Four users post 15 messages each at once into one channel; the 60 seqs must be exactly 7..66.
TEST(Messages, ConcurrentPostsGetGapFreeOrderedNumbers) {
  TestServer server;
  const std::vector<std::string> tokens{server.tokenFor("ada@demo.test", ids::kDemoCo),
                                        server.tokenFor("grace@demo.test", ids::kDemoCo),
                                        server.tokenFor("linus@demo.test", ids::kDemoCo),
                                        server.tokenFor("margaret@demo.test", ids::kDemoCo)};
  constexpr int kPerThread = 15;
  std::mutex mutex;
  std::set<std::int64_t> seqs;
  std::map<std::string, std::vector<std::int64_t>> seqsByAuthor;
  // A failed post is counted and skipped, so a lost post shows up here and not as a missing seq.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (const auto& token : tokens) {
    threads.emplace_back([&, token] {
      for (int i = 0; i < kPerThread; ++i) {
        auto res = server.call("POST", "/chat/channels/" + kRandom + "/messages",
                               json{{"text", "n" + std::to_string(i)}}, token);
        if (res.status != 201) {
          ++failures;
          continue;
        }
        auto m = res.json()["message"];
        std::lock_guard lock(mutex);
        seqs.insert(m["message_seq"].get<std::int64_t>());
        seqsByAuthor[m["user_id"].get<std::string>()].push_back(m["message_seq"].get<std::int64_t>());
      }
    });
  }
  for (auto& t : threads) t.join();
  const int total = kPerThread * static_cast<int>(tokens.size());
  EXPECT_EQ(failures.load(), 0);
  const auto expected = range(kSeededInRandom + 1, kSeededInRandom + total);
  // With no failures, 60 inserts filling a 60-element set means no seq was given twice and none
  // was skipped.
  EXPECT_EQ(seqs, std::set<std::int64_t>(expected.begin(), expected.end()));
  // Each author's own posts were numbered in the order they were sent.
  for (const auto& [author, list] : seqsByAuthor) {
    // Each thread posts one after another, so its seqs must rise.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << author;
  }
  auto all = server.call("GET", "/chat/channels/" + kRandom + "/messages/paginated?afterSeq=" + std::to_string(kSeededInRandom) + "&limit=100",
                         std::nullopt, tokens[0]);
  // Paging after seq 6 with limit 100 returns all 60 posts in seq order.
  EXPECT_EQ(seqsOf(all.json()), expected);
}

// Call notices are stored as ordinary messages authored by the given user, here grace.
TEST(Messages, CallNoticesArePostedByTheActor) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  using chat_api::CallNotice;
  // Called directly on the services, with no HTTP request.
  chat_api::postCallNotice(server.services(), kRandom, ids::kGrace, CallNotice::StartedAudio);
  chat_api::postCallNotice(server.services(), kRandom, ids::kGrace, CallNotice::Ended, 125);
  auto boot = server.call("GET", "/chat/channels/" + kRandom + "/bootstrap", std::nullopt, ada).json();
  ASSERT_EQ(boot["messages"].size(), kSeededInRandom + 2u);
  EXPECT_EQ(boot["messages"][kSeededInRandom]["text"], "Started an audio call.");
  EXPECT_EQ(boot["messages"][kSeededInRandom]["user_id"], ids::kGrace);
  // 125 seconds renders as 2m 5s: 2 × 60 + 5.
  EXPECT_EQ(boot["messages"][kSeededInRandom + 1]["text"], "Call ended after 2m 5s.");
  EXPECT_EQ(boot["latestSeq"], kSeededInRandom + 2);
}

}  // namespace
}  // namespace corvane::testing
