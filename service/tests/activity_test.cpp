// The activity feed: what the producer writes for whom, paging, read marks,
// visibility and keywords, against a real service with the demo data.
#include <gtest/gtest.h>

#include <set>

#include "chat_api/activity.hpp"
#include "seed/demo.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

const std::string kEngineering = "0d000000-0000-4000-8000-000000000203";

// Builds the mention markup that message HTML carries. The parser reads data-type="mention" and
// data-id. data-id may also name a broadcast target such as broadcast:channel or broadcast:here,
// as the cases below use.
std::string mentionSpan(const std::string& id, const std::string& label) {
  return "<span class=\"mention\" data-type=\"mention\" data-id=\"" + id + "\" data-label=\"" + label +
         "\" data-mention-suggestion-char=\"@\">@" + label + "</span>";
}

// Posts `html` as a message from the token's user and returns the new message id. A non-201 answer
// is recorded as a failure but does not stop the test, while at("message") throws on an error
// body.
std::string post(TestServer& server, const std::string& token, const std::string& channelId, const std::string& html) {
  auto res = server.call("POST", "/chat/channels/" + channelId + "/messages", json{{"text", html}}, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json().at("message").at("id");
}

// Every entry of the reader's feed, following the cursor.
std::vector<json> wholeFeed(TestServer& server, const std::string& token, int limit = 100) {
  // Gathers entries newest first, page by page, in the order the server returns them.
  std::vector<json> out;
  std::string cursor;
  // The guard caps the loop at 100 pages, so a cursor that never ends cannot hang the test. If the
  // cap is reached, whatever was gathered is returned.
  for (int guard = 0; guard < 100; ++guard) {
    // The first request sends no before parameter. Each later request passes the previous
    // next_cursor unchanged.
    auto res = server.call("GET", "/chat/activity?limit=" + std::to_string(limit) + (cursor.empty() ? "" : "&before=" + cursor),
                           std::nullopt, token);
    EXPECT_EQ(res.status, 200) << res.body;
    auto body = res.json();
    for (const auto& e : body.at("activity")) out.push_back(e);
    // On the last page, next_cursor must be null as well as has_more being false.
    if (!body.at("has_more").get<bool>()) {
      EXPECT_TRUE(body.at("next_cursor").is_null());
      break;
    }
    cursor = body.at("next_cursor").get<std::string>();
  }
  return out;
}

// Filters the reader's whole feed by message id. One message can have several entries, such as the
// reactions and replies on a thread parent.
std::vector<json> entriesFor(TestServer& server, const std::string& token, const std::string& messageId) {
  std::vector<json> out;
  for (const auto& e : wholeFeed(server, token)) {
    if (e.at("message_id") == messageId) out.push_back(e);
  }
  return out;
}

// Each case posts one message. For every listed reader, it then expects either no entry or exactly
// one unread entry of the given kind, carrying the posted HTML and channel.
TEST(Activity, ProducerDecidesWhoHearsOfAMessage) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  // Grace watches for "release" too (Ada has it from the seed).
  ASSERT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", " Release "}}, grace).status, 201);

  struct Case {
    std::string name;
    std::string author;  // token
    std::string channel;
    std::string html;
    // A reader mapped to "" must get no entry for the message. A non-empty value names the kind of
    // that reader's single entry.
    std::map<std::string, std::string> expected;  // reader token -> kind ("" for none)
  };
  // The cases share one server, so keywords and earlier messages carry over between them. Each
  // case looks only at entries for its own message id.
  const std::vector<Case> cases{
      {"a mention span reaches the member", ada, ids::kDemoRandom,
       "<p>" + mentionSpan(ids::kLinus, "Linus Torvalds") + " see this</p>", {{linus, "mention"}, {grace, ""}}},
      {"plain text @linus is no mention", ada, ids::kDemoRandom, "<p>@linus see this</p>", {{linus, ""}}},
      {"@channel in leadership reaches only its other member", ada, ids::kDemoLeadership,
       "<p>" + mentionSpan("broadcast:channel", "channel") + " budget</p>", {{grace, "channel_mention"}, {linus, ""}, {ada, ""}}},
      {"one's own mention gives nothing", ada, ids::kDemoRandom,
       "<p>" + mentionSpan(ids::kAda, "Ada Lovelace") + " note to self</p>", {{ada, ""}}},
      {"mention plus keyword is one mention", ada, ids::kDemoRandom,
       "<p>" + mentionSpan(ids::kGrace, "Grace Hopper") + " the release is out</p>", {{grace, "mention"}}},
      {"keyword as a whole word, any case", linus, ids::kDemoRandom, "<p>The RELEASE is done.</p>",
       {{grace, "keyword"}, {ada, "keyword"}}},
      {"a longer word does not match", linus, ids::kDemoRandom, "<p>Two releases today</p>", {{grace, ""}, {ada, ""}}},
      {"nor does text inside a tag", linus, ids::kDemoRandom, "<p><a href=\"https://x.test/release\">notes</a></p>",
       {{grace, ""}}},
      {"@here reaches nobody offline", grace, ids::kDemoRandom,
       "<p>" + mentionSpan("broadcast:here", "here") + " standup</p>", {{ada, ""}, {linus, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto messageId = post(server, c.author, c.channel, c.html);
    for (const auto& [reader, kind] : c.expected) {
      auto entries = entriesFor(server, reader, messageId);
      if (kind.empty()) {
        // On failure, the unexpected entries are dumped as JSON.
        EXPECT_TRUE(entries.empty()) << json(entries).dump();
      } else {
        // Exactly one entry is expected. A reader who is both mentioned and keyword-matched still
        // gets a single entry, of kind mention.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].at("kind"), kind);
        EXPECT_EQ(entries[0].at("unread"), true);
        // preview_text carries the raw posted HTML, not the folded plain text.
        EXPECT_EQ(entries[0].at("preview_text"), c.html);
        EXPECT_EQ(entries[0].at("channel_id"), c.channel);
      }
    }
  }
}

// Calls the producer functions directly on a locked connection, without the routes. This pins down
// who hears of reactions and thread replies.
TEST(Activity, ReactionsAndThreadRepliesReachTheAuthorAndFollowers) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto parent = post(server, ada, ids::kDemoRandom, "<p>Thread starter</p>");
  {
    // The block scope releases the connection before the feed is read through the routes below.
    auto conn = server.services().db.lock();
    auto react = [&](const char* user, const char* emoji) {
      // Records a reaction by `user` on the parent, with no thread id, at time 1000.
      chat_api::recordReactionActivity(*conn, {ids::kDemoRandom, "message", parent, parent, std::nullopt, user, emoji, 1000});
    };
    react(ids::kGrace, "👍");
    react(ids::kGrace, "👍");  // the same again: still one
    react(ids::kGrace, "🎉");
    react(ids::kAda, "👍");    // one's own: none
    auto reply = [&](const std::string& id, const char* user, std::int64_t at) {
      // Each reply is stored in thread_replies before its activity is recorded. The expectations
      // below depend on linus (at 2000) having replied before grace (at 3000).
      conn->prepare("INSERT INTO thread_replies (id, channel_id, parent_message_id, user_id, text, created_at) "
                    "VALUES (?, ?, ?, ?, '<p>reply</p>', ?)")
          .bindAll(id, ids::kDemoRandom, parent, user, at)
          .run();
      chat_api::recordTextActivity(*conn, {ids::kDemoRandom, "thread_reply", id, parent, parent, user, "<p>reply</p>", at},
                                   nullptr);
    };
    reply("r-1", ids::kLinus, 2000);
    reply("r-2", ids::kGrace, 3000);
  }
  // Each key joins kind and emoji. Two different emojis count separately, while grace's repeated
  // thumbs-up must appear once.
  std::multiset<std::string> adaKinds;
  for (const auto& e : entriesFor(server, ada, parent)) {
    adaKinds.insert(e.at("kind").get<std::string>() + (e.at("emoji").is_null() ? "" : e.at("emoji").get<std::string>()));
  }
  // ada, as the parent's author, gets grace's two distinct reactions and both replies. The
  // duplicate reaction and ada's own reaction add nothing.
  EXPECT_EQ(adaKinds, (std::multiset<std::string>{"reaction👍", "reaction🎉", "thread_reply", "thread_reply"}));
  auto linusEntries = entriesFor(server, linus, parent);
  ASSERT_EQ(linusEntries.size(), 1u);  // Grace's reply, after his own
  EXPECT_EQ(linusEntries[0].at("source_id"), "r-2");
  EXPECT_EQ(linusEntries[0].at("thread_id"), parent);
  EXPECT_EQ(linusEntries[0].at("actor_name"), "Grace Hopper");
  EXPECT_TRUE(entriesFor(server, grace, parent).empty());  // replied only after Linus; reacted
}

// The same producer, reached through the reply and reaction routes.
TEST(Activity, ReplyAndReactionRoutesFeedTheProducer) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto margaret = server.tokenFor("margaret@demo.test", ids::kDemoCo);
  const std::string channel = ids::kDemoRandom;
  auto parent = post(server, ada, channel, "<p>Thread starter</p>");

  const std::string replyHtml = "<p>" + mentionSpan(ids::kLinus, "Linus Torvalds") + " have a look</p>";
  auto replied = server.call("POST", "/chat/channels/" + channel + "/threads",
                             json{{"parentMessageId", parent}, {"text", replyHtml}}, grace);
  ASSERT_EQ(replied.status, 201) << replied.body;
  // The threads route returns the reply's id at the top level, unlike the messages route's
  // message.id.
  const std::string replyId = replied.json().at("id");

  // op is "add" or "remove". Every call here expects 200, even when it changes nothing.
  auto react = [&](const std::string& token, const std::string& target, const std::string& emoji, const char* op) {
    auto res = server.call("POST", "/chat/channels/" + channel + "/reactions",
                           json{{"messageId", target}, {"emoji", emoji}, {"op", op}}, token);
    EXPECT_EQ(res.status, 200) << res.body;
  };
  react(linus, parent, "👍", "add");
  react(linus, parent, "👍", "add");     // unchanged: nothing new
  react(linus, parent, "👍", "remove");
  react(linus, parent, "👍", "add");     // back again: still one entry
  react(ada, parent, "🎉", "add");       // one's own message: none
  react(ada, replyId, "✅", "add");      // on Grace's reply
  react(grace, replyId, "👀", "add");    // her own reply: none

  // Uses the same kind-plus-emoji keys as the producer test above.
  auto kindsOf = [](const std::vector<json>& entries) {
    std::multiset<std::string> out;
    for (const auto& e : entries) {
      out.insert(e.at("kind").get<std::string>() + (e.at("emoji").is_null() ? "" : e.at("emoji").get<std::string>()));
    }
    return out;
  };
  auto adaEntries = entriesFor(server, ada, parent);
  // ada gets grace's reply and one thumbs-up, even though linus added it twice, removed it and
  // added it again. Her own 🎉 adds nothing.
  EXPECT_EQ(kindsOf(adaEntries), (std::multiset<std::string>{"thread_reply", "reaction👍"}));
  // Only the thread_reply entry's source fields are checked here.
  for (const auto& e : adaEntries) {
    if (e.at("kind") != "thread_reply") continue;
    EXPECT_EQ(e.at("source_type"), "thread_reply");
    EXPECT_EQ(e.at("source_id"), replyId);
    EXPECT_EQ(e.at("thread_id"), parent);
    EXPECT_EQ(e.at("actor_user_id"), ids::kGrace);
    EXPECT_EQ(e.at("unread"), true);
  }
  // Linus follows no thread here; the mention in the reply reaches him.
  auto linusEntries = entriesFor(server, linus, parent);
  // The reply's mention gives linus one mention entry and no thread_reply entry.
  ASSERT_EQ(linusEntries.size(), 1u);
  EXPECT_EQ(linusEntries[0].at("kind"), "mention");
  EXPECT_EQ(linusEntries[0].at("source_id"), replyId);

  // grace's entry is filed under the parent's message id even though it concerns her reply. That
  // is why filtering by parent finds ada's reaction on the reply.
  auto graceEntries = entriesFor(server, grace, parent);
  ASSERT_EQ(graceEntries.size(), 1u);
  EXPECT_EQ(graceEntries[0].at("kind"), "reaction");
  EXPECT_EQ(graceEntries[0].at("emoji"), "✅");
  EXPECT_EQ(graceEntries[0].at("source_type"), "thread_reply");
  EXPECT_EQ(graceEntries[0].at("source_id"), replyId);
  EXPECT_EQ(graceEntries[0].at("thread_id"), parent);
  EXPECT_EQ(graceEntries[0].at("actor_user_id"), ids::kAda);

  // margaret took no part in the thread or the reactions, so she gets nothing.
  EXPECT_TRUE(entriesFor(server, margaret, parent).empty());
}

// Posts 65 mentions for margaret and reads her feed in one go at limit 100. It then reads again at
// limits 30 and 7, and each paged read must match the single read entry for entry.
TEST(Activity, PagesWithoutGapOrRepeat) {
  TestServer server;
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto margaret = server.tokenFor("margaret@demo.test", ids::kDemoCo);
  std::set<std::string> posted;
  for (int i = 0; i < 65; ++i) {
    posted.insert(post(server, grace, ids::kDemoRandom,
                       "<p>" + mentionSpan(ids::kMargaret, "Margaret") + " item " + std::to_string(i) + "</p>"));
  }
  auto all = wholeFeed(server, margaret, 100);
  for (int limit : {30, 7}) {
    SCOPED_TRACE(limit);
    auto paged = wholeFeed(server, margaret, limit);
    ASSERT_EQ(paged.size(), all.size());
    std::set<std::string> seen;
    std::set<std::string> mentioned;
    for (std::size_t i = 0; i < paged.size(); ++i) {
      // Matching ids at every position show that no entry is lost or repeated at page borders.
      EXPECT_EQ(paged[i].at("id"), all[i].at("id"));
      EXPECT_TRUE(seen.insert(paged[i].at("id").get<std::string>()).second);
      if (i > 0) {
        // The feed runs newest first, so occurred_at never rises from one entry to the next, even
        // across pages.
        EXPECT_LE(paged[i].at("occurred_at").get<std::int64_t>(), paged[i - 1].at("occurred_at").get<std::int64_t>());
      }
      // Collects only this test's own messages, since the seed data adds other entries to the
      // feed.
      if (posted.count(paged[i].at("message_id").get<std::string>())) mentioned.insert(paged[i].at("message_id"));
    }
    EXPECT_EQ(mentioned, posted);
  }
  // With no limit given, the first page holds 30 entries and says more follow.
  auto first = server.call("GET", "/chat/activity", std::nullopt, margaret).json();
  EXPECT_EQ(first.at("activity").size(), 30u);
  EXPECT_EQ(first.at("has_more"), true);
  // The mentions route must list only kinds whose name contains "mention".
  auto mentions = server.call("GET", "/chat/mentions?limit=100", std::nullopt, margaret).json();
  for (const auto& e : mentions.at("mentions")) {
    EXPECT_NE(std::string(e.at("kind")).find("mention"), std::string::npos);
  }
  // Each of these queries must answer 400 with an error text: a limit of 0 or 101, a non-numeric
  // limit, and before values the server does not accept as cursors.
  for (const auto* bad : {"?limit=0", "?limit=101", "?limit=x", "?before=nonsense", "?before=MTIz"}) {
    SCOPED_TRACE(bad);
    auto res = server.call("GET", std::string("/chat/activity") + bad, std::nullopt, margaret);
    EXPECT_EQ(res.status, 400) << res.body;
    EXPECT_TRUE(res.json().contains("error"));
  }
}

// Only the caller's own entries are marked. Another user's id and an unknown id are skipped, and
// the call still answers 204.
TEST(Activity, ReadMarksOnlyTheCallersEntries) {
  TestServer server;
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto margaret = server.tokenFor("margaret@demo.test", ids::kDemoCo);
  auto message = post(server, grace, ids::kDemoRandom,
                      "<p>" + mentionSpan(ids::kLinus, "Linus") + " and " + mentionSpan(ids::kMargaret, "Margaret") + "</p>");
  auto linusEntry = entriesFor(server, linus, message).at(0).at("id").get<std::string>();
  auto margaretEntry = entriesFor(server, margaret, message).at(0).at("id").get<std::string>();

  auto res = server.call("POST", "/chat/activity/read", json{{"ids", {linusEntry, margaretEntry, "unknown"}}}, linus);
  EXPECT_EQ(res.status, 204) << res.body;
  EXPECT_EQ(entriesFor(server, linus, message).at(0).at("unread"), false);
  EXPECT_EQ(entriesFor(server, margaret, message).at(0).at("unread"), true);

  // Builds a list of 501 string ids for the last invalid body below.
  json tooMany = json::array();
  for (int i = 0; i < 501; ++i) tooMany.push_back("x" + std::to_string(i));
  // A missing ids field, an empty list, a non-string element and the 501-id list must each answer
  // 400.
  for (const auto& body : {json::object(), json{{"ids", json::array()}}, json{{"ids", {1}}}, json{{"ids", tooMany}}}) {
    // The trace shows only the first 40 characters, since the 501-id body is long.
    SCOPED_TRACE(body.dump().substr(0, 40));
    EXPECT_EQ(server.call("POST", "/chat/activity/read", body, linus).status, 400);
  }
}

// Visibility is decided when the feed is read. After grace is removed from the private channel,
// the entry already written for her stops showing.
TEST(Activity, EntriesHideOnceTheChannelIsOutOfReach) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto message = post(server, ada, ids::kDemoLeadership, "<p>" + mentionSpan(ids::kGrace, "Grace") + " budget</p>");
  ASSERT_EQ(entriesFor(server, grace, message).size(), 1u);
  {
    auto conn = server.services().db.lock();
    // Removes the membership row directly in the database, leaving the activity entry itself
    // untouched.
    conn->prepare("DELETE FROM channel_members WHERE channel_id = ? AND user_id = ?")
        .bindAll(ids::kDemoLeadership, ids::kGrace)
        .run();
  }
  EXPECT_TRUE(entriesFor(server, grace, message).empty());
  // Another workspace's feed does not show it either.
  auto graceOrbit = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  for (const auto& e : wholeFeed(server, graceOrbit)) EXPECT_NE(e.at("message_id"), message);
}

// Keywords are trimmed on creation and are unique per user regardless of case (409 otherwise).
// They must be 1 to 64 characters, each user may hold at most 50, and only the owner can delete
// one.
TEST(Activity, KeywordRules) {
  TestServer server;
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto created = server.call("POST", "/chat/activity/keywords", json{{"keyword", "  Deploy "}}, linus);
  ASSERT_EQ(created.status, 201) << created.body;
  EXPECT_EQ(created.json().at("keyword").at("keyword"), "Deploy");
  const std::string keywordId = created.json().at("keyword").at("id");
  EXPECT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", "deploy"}}, linus).status, 409);
  EXPECT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", "   "}}, linus).status, 400);
  EXPECT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", std::string(65, 'k')}}, linus).status, 400);
  EXPECT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", std::string(64, 'k')}}, linus).status, 201);
  // Another user's keyword id answers 404, the same as an unknown id.
  EXPECT_EQ(server.call("DELETE", "/chat/activity/keywords/" + keywordId, std::nullopt, grace).status, 404);
  // "Deploy" and the 64-character keyword make two. Adding k2 to k49 (48 more) brings the count to
  // 50.
  for (int i = 2; i < 50; ++i) {
    ASSERT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", "k" + std::to_string(i)}}, linus).status, 201);
  }
  // The 51st keyword is refused with 400, not 409.
  EXPECT_EQ(server.call("POST", "/chat/activity/keywords", json{{"keyword", "one-too-many"}}, linus).status, 400);
  auto listed = server.call("GET", "/chat/activity/keywords", std::nullopt, linus).json().at("keywords");
  EXPECT_EQ(listed.size(), 50u);
  // The list runs oldest first, so the first keyword created sits at index 0.
  EXPECT_EQ(listed.at(0).at("keyword"), "Deploy");
  EXPECT_EQ(server.call("DELETE", "/chat/activity/keywords/" + keywordId, std::nullopt, linus).status, 204);
  // The second delete finds nothing and answers 404.
  EXPECT_EQ(server.call("DELETE", "/chat/activity/keywords/" + keywordId, std::nullopt, linus).status, 404);
}

// ada's seed feed must contain all six kinds, mix read and unread entries, and span more than
// eight days.
TEST(Activity, DemoFeedHoldsEveryKind) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto feed = wholeFeed(server, ada, 30);
  EXPECT_GE(feed.size(), 45u);
  std::set<std::string> kinds;
  int unread = 0;
  for (const auto& e : feed) {
    kinds.insert(e.at("kind").get<std::string>());
    if (e.at("unread").get<bool>()) ++unread;
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"mention", "channel_mention", "here_mention", "reaction", "thread_reply", "keyword"}));
  EXPECT_GT(unread, 0);
  EXPECT_LT(unread, static_cast<int>(feed.size()));
  // Newest is first, so front minus back is the span. 8·24·3600·1000 = 691,200,000 ms, which is
  // eight days.
  EXPECT_GT(feed.front().at("occurred_at").get<std::int64_t>() - feed.back().at("occurred_at").get<std::int64_t>(),
            std::int64_t{8} * 24 * 3600 * 1000);
}

// Unit checks of the parsing and matching helpers, run without a server.
TEST(Activity, MentionParsingAndKeywordMatching) {
  // Tags are matched in any case and with either quote style. Spans without data-type="mention"
  // (u2, u3) yield no target, and broadcast:here sets `here` rather than adding a user id.
  auto targets = chat_api::mentionTargets(
      "<p><span data-type='mention' data-id=\"u1\">@A</span> <SPAN class=x data-type=\"mention\" data-id=\"broadcast:here\">"
      "@here</SPAN> <span data-type=\"link\" data-id=\"u2\">x</span> <span data-id=\"u3\">y</span></p>");
  EXPECT_EQ(targets.userIds, std::vector<std::string>{"u1"});
  EXPECT_TRUE(targets.here);
  EXPECT_FALSE(targets.channel);
  struct Match { const char* html; const char* keyword; bool expected; };
  // Matching works on folded plain text as whole words. A hyphen counts as a word boundary, an
  // adjacent letter does not, and paragraphs separate words. Entities are decoded before matching,
  // and é after caf prevents a match.
  for (const auto& m : std::vector<Match>{
           {"<p>Release</p>", "release", true},
           {"<p>pre-release notes</p>", "release", true},
           {"<p>releases</p>", "release", false},
           {"<p>unrelease</p>", "release", false},
           {"<p>release</p><p>notes</p>", "release notes", true},
           {"<p>R&amp;D budget</p>", "r&d", true},
           {"<p>café</p>", "caf", false},
       }) {
    SCOPED_TRACE(m.html);
    EXPECT_EQ(chat_api::matchesKeyword(chat_api::foldedPlainText(m.html), m.keyword), m.expected);
  }
}

}  // namespace
}  // namespace corvane::testing
