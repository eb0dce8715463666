// Edits, deletions, reactions, threads, pins, bookmarks and poll votes
// against a real service with the demo workspace, with events read from a
// real socket that joined the channel.
#include <gtest/gtest.h>

#include <functional>

#include "seed/demo.hpp"
#include "seed/demo_message_extras.hpp"
#include "support.hpp"
#include "support/route_cases.hpp"
#include "ws_client.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;
namespace extras = seed::demo_extras_ids;

// The demo company's general channel, where most cases below post, react and pin.
const std::string kGeneral = ids::kDemoGeneral;
const std::string kWelcome = extras::kWelcomeMessage;  // ada's
// The thread under this message is where ThreadRepliesAndTheirCounts starts, so its reply count is
// 3 before any call.
const std::string kFreeze = extras::kFreezeMessage;    // grace's, with a three-reply thread

// Builds a path under one channel of the chat API: chat(id, "/pins") gives
// /chat/channels/<id>/pins.
std::string chat(const std::string& channelId, const std::string& rest) {
  return "/chat/channels/" + channelId + rest;
}

// Finds a message by scanning the channel's bootstrap page and returns JSON null when it is
// absent. Bootstrap holds only the newest messages, so this suits recent posts and the small
// seeded channels.
json messageIn(TestServer& server, const std::string& token, const std::string& channelId, const std::string& id) {
  auto page = server.call("GET", chat(channelId, "/bootstrap"), std::nullopt, token).json();
  for (const auto& m : page.at("messages")) {
    if (m.at("id") == id) return m;
  }
  return nullptr;
}

// Opens a socket, authenticates it and joins the channel, then waits for the joined reply so that
// events published after the return reach it. A missing reply fails the test but the client is
// still returned.
std::unique_ptr<WsClient> joined(TestServer& server, const std::string& token, const std::string& channelId) {
  auto client = std::make_unique<WsClient>(server.port());
  client->authenticate(token);
  client->send({{"type", "join"}, {"channelId", channelId}});
  EXPECT_TRUE(client->waitFor("joined"));
  return client;
}

// Posts a text message over HTTP and returns its id, failing the test unless the answer was 201.
std::string postMessage(TestServer& server, const std::string& token, const std::string& channelId,
                        const std::string& text) {
  auto res = server.call("POST", chat(channelId, "/messages"), json{{"text", text}}, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json().at("message").at("id").get<std::string>();
}

// The cases run in order, so the edit lands before the delete. After the delete, both a further
// edit and a second delete answer 404.
TEST(MessageOperations, OnlyTheAuthorEditsAndDeletes) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto own = postMessage(server, ada, kGeneral, "<p>first draft</p>");
  // Joined after the post, so the socket never gets that post's own event and the first event
  // wanted is the edit.
  auto socket = joined(server, grace, kGeneral);
  auto edit = [&](const std::string& id) { return chat(kGeneral, "/messages/" + id + "/edit"); };
  auto del = [&](const std::string& id) { return chat(kGeneral, "/messages/" + id); };
  runCases(server, {
      {"someone else's message", "POST", edit(own), grace, json{{"text", "<p>x</p>"}}, 403},
      {"blank text", "POST", edit(own), ada, json{{"text", "  "}}, 400},
      {"text not a string", "POST", edit(own), ada, json{{"text", 5}}, 400},
      {"unknown message", "POST", edit("nope"), ada, json{{"text", "<p>x</p>"}}, 404},
      {"message of another channel", "POST", chat(ids::kDemoRandom, "/messages/" + own + "/edit"), ada,
       json{{"text", "<p>x</p>"}}, 404},
      {"own message", "POST", edit(own), ada, json{{"text", "<p>second draft</p>"}}, 200},
      {"delete someone else's", "DELETE", del(own), grace, std::nullopt, 403},
      {"delete own", "DELETE", del(own), ada, std::nullopt, 200},
      {"edit deleted", "POST", edit(own), ada, json{{"text", "<p>x</p>"}}, 404},
      {"delete twice", "DELETE", del(own), ada, std::nullopt, 404},
  });
  // The edit event carries the whole message with its new text and edited set to true.
  auto edited = socket->waitFor("message-edited");
  ASSERT_TRUE(edited);
  EXPECT_EQ((*edited)["channelId"], kGeneral);
  EXPECT_EQ((*edited)["message"]["text"], "<p>second draft</p>");
  EXPECT_EQ((*edited)["message"]["edited"], true);
  auto deleted = socket->waitFor("message-deleted");
  ASSERT_TRUE(deleted);
  EXPECT_EQ((*deleted)["messageId"], own);
  // A deleted message still appears in bootstrap, marked deleted and with its text emptied.
  auto stored = messageIn(server, ada, kGeneral, own);
  EXPECT_EQ(stored["deleted"], true);
  EXPECT_EQ(stored["text"], "");
}

// grace's socket is authenticated but joins no channel, and unread-count updates still reach it.
TEST(MessageOperations, DeletedMessagesLeaveTheUnreadCount) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  WsClient graceSocket(server.port());
  graceSocket.authenticate(grace);
  auto id = postMessage(server, ada, kGeneral, "<p>oops</p>");
  auto before = graceSocket.waitFor("unread-count-update");
  ASSERT_TRUE(before);
  // ada's post counts as one unread message for grace.
  EXPECT_EQ((*before)["unreadCount"], 1);
  ASSERT_EQ(server.call("DELETE", chat(kGeneral, "/messages/" + id), std::nullopt, ada).status, 200);
  auto after = graceSocket.waitFor("unread-count-update");
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)["channelId"], kGeneral);
  // Deleting that only unread message brings grace's count for general back to 0, sent as a fresh
  // update.
  EXPECT_EQ((*after)["unreadCount"], 0);
}

// Adding a reaction a user already has, or removing one they no longer have, answers 200 without
// changing the list or publishing an event.
TEST(MessageOperations, ReactionsAreIdempotentAndKeepFirstReactionOrder) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto target = postMessage(server, ada, kGeneral, "<p>react to me</p>");
  auto socket = joined(server, grace, kGeneral);
  // Builds a reaction body for the target message; op must be add or remove.
  auto react = [&](const std::string& emoji, const std::string& op) {
    return json{{"messageId", target}, {"emoji", emoji}, {"op", op}};
  };
  const std::string reactions = chat(kGeneral, "/reactions");
  runCases(server, {
      {"ada 👍", "POST", reactions, ada, react("👍", "add"), 200},
      {"ada 👍 again", "POST", reactions, ada, react("👍", "add"), 200},
      {"grace 🎉", "POST", reactions, grace, react("🎉", "add"), 200},
      {"grace 👍", "POST", reactions, grace, react("👍", "add"), 200,
       [&](const json& b) {
         // After grace's 👍, that emoji lists both users in the order they reacted, count 2. It
         // stays ahead of 🎉 because ada's 👍 came first.
         EXPECT_EQ(b["reactions"], json::parse(R"([{"emoji":"👍","count":2,"userIds":[")" + std::string(ids::kAda) +
                                               R"(",")" + ids::kGrace + R"("]},{"emoji":"🎉","count":1,"userIds":[")" +
                                               ids::kGrace + R"("]}])"));
       }},
      {"ada removes 👍", "POST", reactions, ada, react("👍", "remove"), 200},
      {"ada removes 👍 again", "POST", reactions, ada, react("👍", "remove"), 200},
      {"empty emoji", "POST", reactions, ada, react("", "add"), 400},
      {"emoji over 32 bytes", "POST", reactions, ada, react(std::string(33, 'x'), "add"), 400},
      {"unknown op", "POST", reactions, ada, react("👍", "toggle"), 400},
      {"unknown message", "POST", reactions, ada, json{{"messageId", "nope"}, {"emoji", "👍"}, {"op", "add"}}, 404},
      {"message of another channel", "POST", chat(ids::kDemoRandom, "/reactions"), ada, react("👍", "add"), 404},
      // 👍 now dates from grace's reaction, after her 🎉: the order follows the
      // first reaction still standing.
      {"read back", "GET", chat(kGeneral, "/messages/" + target + "/reactions"), grace, std::nullopt, 200,
       [&](const json& b) {
         // After ada's removal, 👍 keeps only grace's reaction, which is younger than her 🎉, so 🎉
         // moves to the front.
         ASSERT_EQ(b["reactions"].size(), 2u);
         EXPECT_EQ(b["reactions"][0]["emoji"], "🎉");
         EXPECT_EQ(b["reactions"][1]["emoji"], "👍");
         EXPECT_EQ(b["reactions"][1]["userIds"], json::array({ids::kGrace}));
       }},
  });
  // Only changes are announced: add, add, add, remove (the repeats say nothing).
  std::vector<std::size_t> sizes;
  // Expected event sizes in order: ada's 👍 gives one emoji; grace's 🎉 gives two; grace's 👍 still
  // gives two; ada's removal still gives two because grace's 👍 remains.
  for (int i = 0; i < 4; ++i) {
    auto event = socket->waitFor("reaction-toggled");
    ASSERT_TRUE(event) << i;
    EXPECT_EQ((*event)["messageId"], target);
    sizes.push_back((*event)["reactions"].size());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 2, 2}));
  // A 300 ms wait for a fifth event shows that the repeats and the refused requests published
  // nothing.
  EXPECT_FALSE(socket->waitFor("reaction-toggled", WsClient::Ms(300)));
  // The stored message keeps both emoji in reactions_agg.
  EXPECT_EQ(messageIn(server, ada, kGeneral, target)["reactions_agg"].size(), 2u);
}

// The parent's reply count and participant list follow replies as they are added and deleted.
TEST(MessageOperations, ThreadRepliesAndTheirCounts) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto seeded = messageIn(server, ada, kGeneral, kFreeze);
  EXPECT_EQ(seeded["thread_count"], 3);
  // The seeded participants are ada, grace and linus, in that order.
  EXPECT_EQ(seeded["thread_participant_ids"], json::array({ids::kAda, ids::kGrace, ids::kLinus}));

  auto socket = joined(server, grace, kGeneral);
  const std::string threads = chat(kGeneral, "/threads");
  // A reply is created with 201, and the body is the reply itself, not wrapped in a message field.
  auto added = server.call("POST", threads, json{{"parentMessageId", kFreeze}, {"text", "<p>me too</p>"}}, grace);
  ASSERT_EQ(added.status, 201) << added.body;
  auto reply = added.json();
  const auto replyId = reply["id"].get<std::string>();
  EXPECT_EQ(reply["parent_message_id"], kFreeze);
  EXPECT_EQ(reply["user_id"], ids::kGrace);
  EXPECT_TRUE(reply["timestamp"].is_number_integer());
  EXPECT_EQ(reply["author"]["firstName"], "Grace");
  // The parent now counts four replies.
  EXPECT_EQ(messageIn(server, ada, kGeneral, kFreeze)["thread_count"], 4);

  // This message is deleted before the cases so that replying to a deleted parent can be checked
  // for 404.
  auto gone = postMessage(server, ada, kGeneral, "<p>short-lived</p>");
  ASSERT_EQ(server.call("DELETE", chat(kGeneral, "/messages/" + gone), std::nullopt, ada).status, 200);
  runCases(server, {
      {"list oldest first", "GET", chat(kGeneral, "/messages/" + kFreeze + "/threads"), ada, std::nullopt, 200,
       [&](const json& b) {
         // Replies come oldest first: the first seeded reply leads and grace's new reply is
         // fourth.
         ASSERT_EQ(b["threads"].size(), 4u);
         EXPECT_EQ(b["threads"][0]["id"], extras::kFreezeReply1);
         EXPECT_EQ(b["threads"][3]["id"], replyId);
       }},
      {"blank reply", "POST", threads, grace, json{{"parentMessageId", kFreeze}, {"text", " "}}, 400},
      {"no parent", "POST", threads, grace, json{{"text", "<p>x</p>"}}, 400},
      {"deleted parent", "POST", threads, grace, json{{"parentMessageId", gone}, {"text", "<p>x</p>"}}, 404},
      {"parent of another channel", "POST", chat(ids::kDemoRandom, "/threads"), grace,
       json{{"parentMessageId", kFreeze}, {"text", "<p>x</p>"}}, 404},
      {"edit someone else's reply", "POST", chat(kGeneral, "/threads/" + replyId + "/edit"), ada,
       json{{"text", "<p>x</p>"}}, 403},
      {"edit own reply", "POST", chat(kGeneral, "/threads/" + replyId + "/edit"), grace,
       json{{"text", "<p>me three</p>"}}, 200},
      {"react to a reply", "POST", chat(kGeneral, "/reactions"), ada,
       json{{"messageId", replyId}, {"emoji", "✅"}, {"op", "add"}}, 200},
      {"delete someone else's reply", "DELETE", chat(kGeneral, "/threads/" + replyId), ada, std::nullopt, 403},
      {"delete own reply", "DELETE", chat(kGeneral, "/threads/" + replyId), grace, std::nullopt, 200},
      {"delete it again", "DELETE", chat(kGeneral, "/threads/" + replyId), grace, std::nullopt, 404},
  });
  // Events come in the order of the calls: added, then edited, then deleted. The delete event
  // names the parent as well as the reply.
  auto threadAdded = socket->waitFor("thread-added");
  ASSERT_TRUE(threadAdded);
  EXPECT_EQ((*threadAdded)["thread"]["id"], replyId);
  auto threadEdited = socket->waitFor("thread-edited");
  ASSERT_TRUE(threadEdited);
  EXPECT_EQ((*threadEdited)["thread"]["text"], "<p>me three</p>");
  EXPECT_EQ((*threadEdited)["thread"]["edited"], true);
  auto threadDeleted = socket->waitFor("thread-deleted");
  ASSERT_TRUE(threadDeleted);
  EXPECT_EQ((*threadDeleted)["threadId"], replyId);
  EXPECT_EQ((*threadDeleted)["parentMessageId"], kFreeze);
  // Deleting the reply brings the parent's count back to 3.
  EXPECT_EQ(messageIn(server, ada, kGeneral, kFreeze)["thread_count"], 3);
}

// The first pin answers 201; pinning the same message again answers 200 and keeps the first
// pinner.
TEST(MessageOperations, AMessageIsPinnedOnce) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto target = postMessage(server, ada, kGeneral, "<p>pin me</p>");
  auto socket = joined(server, ada, kGeneral);
  const std::string pins = chat(kGeneral, "/pins");
  runCases(server, {
      {"linus pins", "POST", pins, linus, json{{"messageId", target}}, 201},
      {"ada pins it again", "POST", pins, ada, json{{"messageId", target}}, 200},
      {"no message id", "POST", pins, ada, json::object(), 400},
      {"unknown message", "POST", pins, ada, json{{"messageId", "nope"}}, 404},
      {"channel list", "GET", pins, ada, std::nullopt, 200,
       [&](const json& b) {
         ASSERT_EQ(b["pins"].size(), 2u);  // this one and the seeded welcome pin
         // The new pin is listed before the seeded one and still names linus as pinner, since
         // ada's repeat changed nothing.
         EXPECT_EQ(b["pins"][0]["message_id"], target);
         EXPECT_EQ(b["pins"][0]["pinned_by"], ids::kLinus);
         EXPECT_EQ(b["pins"][0]["message_text"], "<p>pin me</p>");
         EXPECT_TRUE(b["pins"][0]["pinned_at"].is_number_integer());
       }},
      {"workspace list", "GET", "/chat/pins", linus, std::nullopt, 200,
       [&](const json& b) {
         // The workspace-wide list under /chat/pins gives linus the same two pins, each with its
         // channel name.
         ASSERT_EQ(b["pins"].size(), 2u);
         EXPECT_EQ(b["pins"][0]["channel_name"], "general");
       }},
      {"unpin", "DELETE", pins + "/" + target, ada, std::nullopt, 200},
      {"unpin again", "DELETE", pins + "/" + target, ada, std::nullopt, 404},
  });
  auto pinned = socket->waitFor("message-pinned");
  ASSERT_TRUE(pinned);
  // The event uses camel-case names (messageId, pinnedBy), while the list rows use snake case.
  EXPECT_EQ((*pinned)["pin"]["messageId"], target);
  EXPECT_EQ((*pinned)["pin"]["pinnedBy"], ids::kLinus);
  // The repeated pin publishes nothing: the next pin event is the unpin.
  auto next = socket->next();
  while (next && (*next)["type"] != "message-pinned" && (*next)["type"] != "message-unpinned") next = socket->next();
  // Other events may come between, so the loop skips them until a pin or unpin event or the end of
  // the stream.
  ASSERT_TRUE(next);
  EXPECT_EQ((*next)["type"], "message-unpinned");
  EXPECT_EQ((*next)["messageId"], target);
}

// A repeated bookmark answers 201 again with the same id. Lists are per user, and another user's
// bookmark answers 404 to them, not 403.
TEST(MessageOperations, BookmarksBelongToTheirOwner) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto target = postMessage(server, ada, kGeneral, "<p>keep me</p>");
  auto first = server.call("POST", "/chat/bookmarks", json{{"channelId", kGeneral}, {"messageId", target}}, grace);
  ASSERT_EQ(first.status, 201) << first.body;
  // Later cases compare against this id to show that the repeat made no second bookmark.
  const std::string graceBookmark = first.json()["bookmark"]["id"].get<std::string>();
  runCases(server, {
      {"grace bookmarks again", "POST", "/chat/bookmarks", grace,
       json{{"channelId", kGeneral}, {"messageId", target}}, 201,
       [&](const json& b) { EXPECT_EQ(b["bookmark"]["id"], graceBookmark); }},
      {"message of another channel", "POST", "/chat/bookmarks", grace,
       json{{"channelId", ids::kDemoRandom}, {"messageId", target}}, 404},
      {"grace's channel ids", "GET", chat(kGeneral, "/bookmarks"), grace, std::nullopt, 200,
       [&](const json& b) { EXPECT_EQ(b["messageIds"], json::array({target})); }},
      {"ada's channel ids (seeded)", "GET", chat(kGeneral, "/bookmarks"), ada, std::nullopt, 200,
       [&](const json& b) { EXPECT_EQ(b["messageIds"], json::array({kFreeze})); }},
      {"grace's list", "GET", "/chat/bookmarks", grace, std::nullopt, 200,
       [&](const json& b) {
         // One row despite two requests to bookmark.
         ASSERT_EQ(b["bookmarks"].size(), 1u);
         EXPECT_EQ(b["bookmarks"][0]["bookmark_id"], graceBookmark);
         EXPECT_EQ(b["bookmarks"][0]["channel_name"], "general");
         EXPECT_TRUE(b["bookmarks"][0]["created_at"].is_number_integer());
       }},
      {"ada cannot remove grace's", "DELETE", "/chat/bookmarks/" + graceBookmark, ada, std::nullopt, 404},
      {"grace removes hers", "DELETE", "/chat/bookmarks/" + graceBookmark, grace, std::nullopt, 200},
      {"grace's list is empty", "GET", "/chat/bookmarks", grace, std::nullopt, 200,
       [&](const json& b) { EXPECT_TRUE(b["bookmarks"].empty()); }},
  });
}

// The seeded lunch poll starts with linus on option two and margaret on option three; ada's votes
// then move through it.
TEST(MessageOperations, PollVotesMoveAndWithdraw) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  // grace's token bound to the other workspace shows that the poll is out of reach from there.
  auto orbit = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  auto socket = joined(server, ada, ids::kDemoRandom);
  auto vote = [&](const std::string& option) {
    // actionId is poll_vote_ followed by the option value, and the value is sent again on its own.
    return json{{"messageId", extras::kLunchPoll}, {"actionId", "poll_vote_" + option}, {"value", option}};
  };
  // Returns the voter list of the given 0-based option from a vote response.
  auto votesOf = [](const json& b, std::size_t option) { return b["pollData"]["options"][option]["votes"]; };
  runCases(server, {
      {"seeded votes", "POST", "/chat/polls/vote", ada, vote("tue"), 200,
       [&](const json& b) {
         EXPECT_EQ(votesOf(b, 0), json::array({ids::kAda}));
         EXPECT_EQ(votesOf(b, 1), json::array({ids::kLinus}));
         EXPECT_EQ(votesOf(b, 2), json::array({ids::kMargaret}));
         EXPECT_EQ(b["blocks"][1]["block_id"], "poll_option_tue");
         // With ada's vote there are three voters, so Tuesday shows 1/3 = 33% with three of ten
         // bar cells filled. The count is singular: 1 vote.
         EXPECT_EQ(b["blocks"][1]["text"]["text"], "Tuesday\n▓▓▓░░░░░░░ 33% (1 vote)");
         EXPECT_EQ(b["blocks"][1]["accessory"]["action_id"], "poll_vote_tue");
       }},
      {"move to wednesday", "POST", "/chat/polls/vote", ada, vote("wed"), 200,
       [&](const json& b) {
         EXPECT_TRUE(votesOf(b, 0).empty());
         // Voting for another option moves ada's vote, so Tuesday empties and Wednesday lists
         // linus, then ada. Voting Wednesday again withdraws it.
         EXPECT_EQ(votesOf(b, 1), json::array({ids::kLinus, ids::kAda}));
         // Two of three votes give 67%; 6.67 cells show as seven of ten.
         EXPECT_EQ(b["blocks"][2]["text"]["text"], "Wednesday\n▓▓▓▓▓▓▓░░░ 67% (2 votes)");
       }},
      {"withdraw", "POST", "/chat/polls/vote", ada, vote("wed"), 200,
       [&](const json& b) { EXPECT_EQ(votesOf(b, 1), json::array({ids::kLinus})); }},
      {"unknown option", "POST", "/chat/polls/vote", ada, vote("fri"), 400},
      {"not a vote action", "POST", "/chat/polls/vote", ada,
       json{{"messageId", extras::kLunchPoll}, {"actionId", "other"}, {"value", "x"}}, 400},
      {"unknown poll", "POST", "/chat/polls/vote", ada,
       json{{"messageId", kWelcome}, {"actionId", "poll_vote_tue"}, {"value", "tue"}}, 404},
      {"poll of another workspace", "POST", "/chat/polls/vote", orbit, vote("tue"), 404},
  });
  // The socket gets message_updated events, named with an underscore and wrapped in payload. The
  // first one reflects ada's first vote.
  auto updated = socket->waitFor("message_updated");
  ASSERT_TRUE(updated);
  EXPECT_EQ((*updated)["payload"]["messageId"], extras::kLunchPoll);
  EXPECT_EQ((*updated)["payload"]["pollData"]["options"][0]["votes"], json::array({ids::kAda}));
  // The stored poll keeps its three options and the rebuilt blocks.
  auto poll = messageIn(server, ada, ids::kDemoRandom, extras::kLunchPoll);
  EXPECT_EQ(poll["poll_data"]["options"].size(), 3u);
  EXPECT_EQ(poll["blocks"][1]["block_id"], "poll_option_tue");
}

// Poll creation checks the question and options, stores the trimmed question and the non-blank
// options, and builds the same vote blocks the vote route uses.
TEST(MessageOperations, CreatedPollsUseTheVoteBuilder) {
  TestServer server;
  auto grace = server.tokenFor("grace@demo.test", ids::kDemoCo);
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  auto orbit = server.tokenFor("grace@demo.test", ids::kOrbitLabs);
  auto socket = joined(server, grace, kGeneral);
  const std::string polls = chat(kGeneral, "/polls");
  // Builds a poll body from any JSON, so the cases can also send options that are not strings.
  auto poll = [](const json& question, const json& options) { return json{{"question", question}, {"options", options}}; };
  // Limits count characters: 200 "é" are 400 bytes and still fit.
  std::string longest;
  // Each é is two bytes in UTF-8, so longest has 200 characters in 400 bytes, and longest + "x"
  // has 201 characters.
  for (int i = 0; i < 200; ++i) longest += "é";
  const json elevenOptions = json::array({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
  std::string pollId;
  runCases(server, {
      {"one real option", "POST", polls, grace, poll("Q?", {"Yes", "  "}), 400},
      {"blank question", "POST", polls, grace, poll(" ", {"a", "b"}), 400},
      {"question of 201 characters", "POST", polls, grace, poll(longest + "x", {"a", "b"}), 400},
      {"option of 101 characters", "POST", polls, grace, poll("Q?", {"a", std::string(101, 'b')}), 400},
      {"eleven options", "POST", polls, grace, poll("Q?", elevenOptions), 400},
      {"options not texts", "POST", polls, grace, poll("Q?", {1, 2}), 400},
      {"channel of another workspace", "POST", polls, orbit, poll("Q?", {"a", "b"}), 404},
      {"private channel of others", "POST", chat(ids::kDemoLeadership, "/polls"), linus, poll("Q?", {"a", "b"}), 403},
      {"longest question", "POST", polls, grace, poll(longest, {"a", std::string(100, 'b')}), 201},
      {"blank options are left out, the question trimmed and escaped", "POST", polls, grace,
       poll("  Ship <it> & 'go'?  ", {"Yes", "  ", " No"}), 201,
       [&](const json& b) {
         // Saved so that the vote at the end can target this poll.
         pollId = b["message"]["id"].get<std::string>();
         // The text wraps the trimmed question in a paragraph, with <, >, & and ' escaped;
         // poll_data keeps the raw trimmed question.
         EXPECT_EQ(b["message"]["text"], "<p>Ship &lt;it&gt; &amp; &#39;go&#39;?</p>");
         EXPECT_EQ(b["message"]["user_id"], ids::kGrace);
         EXPECT_EQ(b["message"]["poll_data"]["question"], "Ship <it> & 'go'?");
         ASSERT_EQ(b["message"]["poll_data"]["options"].size(), 2u);
         // The blank option is dropped, but the kept one is not trimmed, so it keeps its leading
         // space.
         EXPECT_EQ(b["message"]["poll_data"]["options"][1]["text"], " No");
         EXPECT_EQ(b["message"]["blocks"][2]["block_id"], "poll_option_2");
         EXPECT_EQ(b["message"]["blocks"][2]["accessory"]["action_id"], "poll_vote_2");
         // A new option shows an empty bar at 0%.
         EXPECT_EQ(b["message"]["blocks"][2]["text"]["text"], " No\n░░░░░░░░░░ 0% (0 votes)");
       }},
  });
  // The first poll that got through is the longest-question one; the event of the second follows it.
  auto first = socket->waitFor("message");
  ASSERT_TRUE(first);
  auto posted = socket->waitFor("message");
  ASSERT_TRUE(posted);
  EXPECT_EQ((*posted)["message"]["id"], pollId);
  EXPECT_EQ((*posted)["message"]["poll_data"]["options"].size(), 2u);
  // grace's vote on option 2 is the only vote, so it shows 100% and all ten cells filled.
  auto voted = server.call("POST", "/chat/polls/vote",
                           json{{"messageId", pollId}, {"actionId", "poll_vote_2"}, {"value", "2"}}, grace);
  ASSERT_EQ(voted.status, 200) << voted.body;
  EXPECT_EQ(voted.json()["blocks"][2]["text"]["text"], " No\n▓▓▓▓▓▓▓▓▓▓ 100% (1 vote)");
}

// linus is not a member of leadership, and every message route on that channel answers him 403.
TEST(MessageOperations, OutsidersOfAPrivateChannelAreRefused) {
  TestServer server;
  auto linus = server.tokenFor("linus@demo.test", ids::kDemoCo);
  const std::string leadership = ids::kDemoLeadership;
  const std::string someMessage = "0d000000-0000-4000-9205-000000000001";
  runCases(server, {
      {"react", "POST", chat(leadership, "/reactions"), linus,
       json{{"messageId", someMessage}, {"emoji", "👍"}, {"op", "add"}}, 403},
      {"read reactions", "GET", chat(leadership, "/messages/" + someMessage + "/reactions"), linus, std::nullopt, 403},
      {"read threads", "GET", chat(leadership, "/messages/" + someMessage + "/threads"), linus, std::nullopt, 403},
      {"reply", "POST", chat(leadership, "/threads"), linus,
       json{{"parentMessageId", someMessage}, {"text", "<p>x</p>"}}, 403},
      {"pins", "GET", chat(leadership, "/pins"), linus, std::nullopt, 403},
      {"pin", "POST", chat(leadership, "/pins"), linus, json{{"messageId", someMessage}}, 403},
      {"bookmarks", "GET", chat(leadership, "/bookmarks"), linus, std::nullopt, 403},
      {"bookmark", "POST", "/chat/bookmarks", linus, json{{"channelId", leadership}, {"messageId", someMessage}}, 403},
      {"edit", "POST", chat(leadership, "/messages/" + someMessage + "/edit"), linus, json{{"text", "<p>x</p>"}}, 403},
  });
}

}  // namespace
}  // namespace corvane::testing
