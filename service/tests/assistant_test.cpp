// The assistant conversation: one per member, answered by the bot
// "Assistant" from what that member may read, and nothing else.

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <thread>

#include "assistant/answers.hpp"
#include "assistant/workspace_search.hpp"
#include "db/migrations.hpp"
#include "support.hpp"
#include "util/ids.hpp"

namespace corvane {
namespace {

using nlohmann::json;
using testing::TestServer;

std::string assistPath(const std::string& channelId, const std::string& rest) {
  // When rest is empty the path names the channel itself, which is what the PATCH rename uses.
  return "/chat/channels/" + channelId + rest;
}

// Encodes bytes as standard padded base64 with libsodium.
std::string assistBase64(std::string_view bytes) {
  util::ensureSodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, and resize
  // drops it. For the 7 bytes of "numbers" the length is 13, which leaves 12 characters.
  out.resize(out.size() - 1);
  return out;
}

// Olive (owner, alone in the private "leadership") and Milo (member) in a
// workspace of their own, with a morning's worth of chatter.
struct AssistWorkspace {
  std::string orgId;
  std::string olive, milo;            // user ids
  std::string oliveToken, miloToken;  // bound to the workspace
  // The fixture's first and second channels, in the order the fixture returns them.
  std::string general, leadership;
  std::string kickoff, checklist, agreed, secret;  // message ids
};

// Posts a message, which must answer 201, and returns its id so tests can check links and hidden
// ids.
std::string assistPost(TestServer& server, const std::string& token, const std::string& channelId, const json& body) {
  auto res = server.call("POST", assistPath(channelId, "/messages"), body, token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json().at("message").at("id").get<std::string>();
}

// Uploads the 7-byte text "numbers" as text/plain to the channel and returns the file id to
// attach. Both uploads are therefore listed as "(7 B)" in the answers.
std::string assistUpload(TestServer& server, const std::string& token, const std::string& channelId,
                         const std::string& name) {
  auto res = server.call("POST", "/main/upload",
                         json{{"targetType", "channel"}, {"targetId", channelId}, {"fileName", name},
                              {"contentType", "text/plain"}, {"fileData", assistBase64("numbers")}},
                         token);
  EXPECT_EQ(res.status, 201) << res.body;
  return res.json().at("file").at("id").get<std::string>();
}

// Creates the workspace through the test fixture endpoint. A failure throws rather than just
// failing an expectation, because nothing after it can work without the workspace. Member and
// channel ids are read by position, so the order of the fixture's arrays matters.
AssistWorkspace makeAssistWorkspace(TestServer& server) {
  json members = json::array({{{"email", "olive@assist.test"}, {"role", "owner"}, {"firstName", "Olive"}, {"lastName", "Owner"}},
                              {{"email", "milo@assist.test"}, {"role", "member"}, {"firstName", "Milo"}, {"lastName", "Member"}}});
  auto res = server.call("POST", "/__test/fixtures/org", json{{"name", "Assist Co"}, {"members", members}});
  if (res.status != 200) throw std::runtime_error("fixture failed: " + res.body);
  auto fixture = res.json();
  AssistWorkspace w;
  w.orgId = fixture["org"]["id"];
  w.olive = fixture["members"][0]["id"];
  w.milo = fixture["members"][1]["id"];
  w.general = fixture["channels"][0]["id"];
  w.leadership = fixture["channels"][1]["id"];
  w.oliveToken = server.tokenFor("olive@assist.test", w.orgId);
  w.miloToken = server.tokenFor("milo@assist.test", w.orgId);

  // The general channel gets Olive's kickoff, Milo's checklist with a link, and Milo's mention of
  // Olive containing "agreed". The leadership channel gets Olive's budget note containing
  // "decided" and a bare URL. These feed the decisions, mentions and links prompts.
  w.kickoff = assistPost(server, w.oliveToken, w.general, json{{"text", "<p>Kickoff notes for the rocket launch</p>"}});
  w.checklist = assistPost(server, w.miloToken, w.general,
                           json{{"text", "<p>Rocket launch checklist is ready: <a href=\"https://example.com/checklist\">checklist</a></p>"}});
  w.agreed = assistPost(server, w.miloToken, w.general,
                        json{{"text", "<p><span data-type=\"mention\" data-id=\"" + w.olive +
                                          "\">@Olive</span> we agreed on the launch window</p>"}});
  w.secret = assistPost(server, w.oliveToken, w.leadership,
                        json{{"text", "<p>Secret budget: we decided to cut costs, see https://example.com/secret-budget</p>"}});
  // Two reactions make the kickoff the most reacted message, giving "2 reactions".
  for (const auto& [token, emoji] : {std::pair{w.miloToken, "👍"}, std::pair{w.oliveToken, "🎉"}}) {
    auto reacted = server.call("POST", assistPath(w.general, "/reactions"),
                               json{{"messageId", w.kickoff}, {"emoji", emoji}, {"op", "add"}}, token);
    EXPECT_EQ(reacted.status, 200) << reacted.body;
  }
  // One thread reply under the checklist makes it the most replied message and gives Olive her
  // single thread reply.
  auto replied = server.call("POST", assistPath(w.general, "/threads"),
                             json{{"parentMessageId", w.checklist}, {"text", "<p>Looks ready</p>"}}, w.oliveToken);
  EXPECT_EQ(replied.status, 201) << replied.body;
  // With these posts, general holds 4 messages and leadership holds 2. Olive has 4 messages in all
  // but only 2 in general, which is why Milo's ranking shows her with 2.
  assistPost(server, w.oliveToken, w.general,
             json{{"text", "<p>Plan attached</p>"}, {"attachmentIds", {assistUpload(server, w.oliveToken, w.general, "plan.pdf")}}});
  assistPost(server, w.oliveToken, w.leadership,
             json{{"text", "<p>Numbers</p>"}, {"attachmentIds", {assistUpload(server, w.oliveToken, w.leadership, "salaries.csv")}}});
  return w;
}

std::string answerText(TestServer& server, const std::string& orgId, const std::string& userId, const std::string& prompt) {
  // Calls the answer function directly while holding the db lock, with no conversation or bot post
  // involved. The link base must match the prefix of checklistLink.
  auto conn = server.services().db.lock();
  assistant::AnswerContext context{{orgId, userId}, util::nowMillis(), assistant::LinkBase{"http://corvane.test"},
                                   assistant::searchWorkspaceMessages};
  auto answer = assistant::answerFor(*conn, context, "<p>" + prompt + "</p>");
  // Joins the text and the dumped blocks so that one find() covers both.
  return answer.text + "\n" + answer.blocks.dump();
}

// The bot's answers in a conversation, oldest first, waiting up to five
// seconds for there to be `count` of them.
std::vector<json> botAnswers(TestServer& server, const std::string& token, const std::string& channelId,
                             std::size_t count) {
  // Loads the conversation every 20 ms until it holds at least count bot messages or five seconds
  // have passed. With count 0 the size check passes on the first load, so it returns at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<json> answers;
  do {
    answers.clear();
    auto page = server.call("GET", assistPath(channelId, "/bootstrap"), std::nullopt, token).json();
    for (const auto& m : page.at("messages")) {
      if (m.value("is_bot", false)) answers.push_back(m);
    }
    if (answers.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return answers;
}

// Returns the id of the single listed channel named "assistant", or "" when there is none. Listing
// a second one fails the test.
std::string assistantOf(TestServer& server, const std::string& token) {
  auto list = server.call("GET", "/chat/channels", std::nullopt, token).json().at("channels");
  std::string found;
  for (const auto& c : list) {
    if (c.at("name") == "assistant") {
      EXPECT_TRUE(found.empty()) << "two assistant conversations listed";
      found = c.at("id");
    }
  }
  return found;
}

TEST(Assistant, TheNinePromptsAnswerFromWhatTheMemberMayRead) {
  TestServer server({.seedDemo = false});
  auto w = makeAssistWorkspace(server);
  struct AssistCase {
    const char* prompt;
    std::vector<std::string> oliveSees;  // Olive reads both channels
    std::vector<std::string> miloSees;   // Milo only reads general
  };
  // The deep link that both members' answers must carry for the checklist message.
  const std::string checklistLink = "http://corvane.test/?channelId=" + w.general + "&messageId=" + w.checklist;
  const std::vector<AssistCase> cases{
      {"Summarize today's messages across all channels",
       {"#general: 4 messages", "#leadership: 2 messages", "Most reacted (2 reactions)", "Kickoff notes for the rocket launch",
        "Most replied (1 reply)", checklistLink},
       {"#general: 4 messages", "Most reacted (2 reactions)", "Most replied (1 reply)"}},
      {"Summarize my unread messages across all channels",
       {"#general: 2 unread messages", "Latest from Milo Member"},
       {"#general: 2 unread messages", "Latest from Olive Owner: \u201CPlan attached"}},
      {"Show me all my mentions from the last 24 hours",
       {"Milo Member: \u201C@Olive we agreed on the launch window", "messageId=" + w.agreed},
       {"Nobody mentioned you in the last 24 hours."}},
      {"Who has been most active in the workspace today?",
       {"1. Olive Owner: 4 messages, 1 thread reply", "2. Milo Member: 2 messages, 0 thread replies"},
       {"1. Olive Owner: 2 messages, 1 thread reply", "2. Milo Member: 2 messages, 0 thread replies"}},
      {"What topics are being discussed most this week?",
       {"launch (3)", "rocket launch (2)", "budget (1)"},
       {"launch (3)", "rocket launch (2)"}},
      {"Show me activity statistics for all channels",
       {"#general: 4 messages, 1 reply, 2 members", "#leadership: 2 messages, 0 replies, 1 member (private)"},
       {"#general: 4 messages, 1 reply, 2 members"}},
      {"Find any decisions made in discussions this week",
       {"we agreed on the launch window", "Secret budget: we decided to cut costs"},
       {"we agreed on the launch window"}},
      {"Show me all links shared in the last 7 days",
       {"<https://example.com/checklist>", "<https://example.com/secret-budget>", checklistLink},
       {"<https://example.com/checklist>"}},
      {"List files shared across channels this week",
       {"plan.pdf (7 B)", "salaries.csv (7 B)"},
       {"plan.pdf (7 B)"}},
      {"rocket checklist",
       {"Milo Member: \u201CRocket launch checklist", checklistLink},
       {"Rocket launch checklist", checklistLink}},
  };
  // Nothing from leadership ever reaches Milo, whatever he asks.
  const std::vector<std::string> leadershipOnly{"leadership", "Secret budget", "secret-budget", "salaries.csv",
                                                "Numbers", "budget (", w.leadership, w.secret};
  for (const auto& c : cases) {
    // SCOPED_TRACE labels every failure inside this loop with the prompt. Each leadership-only
    // string is checked against Milo's answer for every prompt.
    SCOPED_TRACE(c.prompt);
    const auto olive = answerText(server, w.orgId, w.olive, c.prompt);
    for (const auto& expected : c.oliveSees) EXPECT_NE(olive.find(expected), std::string::npos) << expected << "\n" << olive;
    const auto milo = answerText(server, w.orgId, w.milo, c.prompt);
    for (const auto& expected : c.miloSees) EXPECT_NE(milo.find(expected), std::string::npos) << expected << "\n" << milo;
    for (const auto& hidden : leadershipOnly) EXPECT_EQ(milo.find(hidden), std::string::npos) << hidden << "\n" << milo;
  }
  // The same prompt in other letter case, as the label, or with its closing
  // mark left off is still that prompt.
  EXPECT_NE(answerText(server, w.orgId, w.milo, "SHARED LINKS").find("<https://example.com/checklist>"), std::string::npos);
  EXPECT_NE(answerText(server, w.orgId, w.milo, "who has been most active in the workspace today").find("1. Olive Owner"),
            std::string::npos);
}

TEST(Assistant, AMembersQuestionIsAnsweredInTheirOwnConversationOnly) {
  TestServer server({.seedDemo = false});
  auto w = makeAssistWorkspace(server);
  // Listing the channels is what provides each member's assistant conversation. A second listing
  // must return the same id and must not list two.
  const auto miloAssistant = assistantOf(server, w.miloToken);
  const auto oliveAssistant = assistantOf(server, w.oliveToken);
  ASSERT_FALSE(miloAssistant.empty());
  ASSERT_FALSE(oliveAssistant.empty());
  EXPECT_NE(miloAssistant, oliveAssistant);
  EXPECT_EQ(assistantOf(server, w.miloToken), miloAssistant) << "made once, then kept";

  // Milo asks; the answer follows his post as the bot "Assistant".
  assistPost(server, w.miloToken, miloAssistant, json{{"text", "<p>Show me all links shared in the last 7 days</p>"}});
  // The second post is not one of the fixed prompts, so it is answered as a search.
  assistPost(server, w.miloToken, miloAssistant, json{{"text", "<p>zephyr pricing for the rocket</p>"}});
  // The bot answers after the post rather than within it, so this waits for both answers.
  auto answers = botAnswers(server, w.miloToken, miloAssistant, 2);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["bot_name"], "Assistant");
  EXPECT_TRUE(answers[0]["user_id"].is_null());
  EXPECT_NE(answers[0]["blocks"].dump().find("https://example.com/checklist"), std::string::npos);
  EXPECT_EQ(answers[0]["blocks"].dump().find("secret-budget"), std::string::npos);

  // Olive neither sees his conversation nor finds it quoted in her answers.
  const std::vector<std::pair<std::string, std::string>> refusals{
      {"GET", assistPath(miloAssistant, "/bootstrap")},
      {"POST", assistPath(miloAssistant, "/messages")},
  };
  // Olive is refused with 403 both when reading and when posting to Milo's conversation.
  for (const auto& [method, path] : refusals) {
    auto res = server.call(method, path, json{{"text", "<p>hi</p>"}}, w.oliveToken);
    EXPECT_EQ(res.status, 403) << method << " " << path << " " << res.body;
  }
  // "zephyr" occurs only in Milo's assistant conversation, so Olive's search finds nothing.
  EXPECT_NE(answerText(server, w.orgId, w.olive, "zephyr pricing").find("Nothing found"), std::string::npos);
  for (const char* prompt : {"Summarize today's messages across all channels",
                             "What topics are being discussed most this week?", "Show me all links shared in the last 7 days"}) {
    const auto olive = answerText(server, w.orgId, w.olive, prompt);
    EXPECT_EQ(olive.find("zephyr"), std::string::npos) << prompt << "\n" << olive;
    EXPECT_EQ(olive.find(miloAssistant), std::string::npos) << prompt << "\n" << olive;
    EXPECT_EQ(olive.find("#assistant"), std::string::npos) << prompt << "\n" << olive;
  }
  // Nobody else can be let in, and it keeps its name.
  auto invite = server.call("POST", assistPath(miloAssistant, "/invite"), json{{"userId", w.olive}}, w.miloToken);
  // Inviting another member into the assistant conversation is refused with 400, and so is
  // renaming it.
  EXPECT_EQ(invite.status, 400) << invite.body;
  auto rename = server.call("PATCH", assistPath(miloAssistant, ""), json{{"name", "mine"}}, w.miloToken);
  EXPECT_EQ(rename.status, 400) << rename.body;
  // Posts in ordinary channels got no answer.
  EXPECT_TRUE(botAnswers(server, w.miloToken, w.general, 0).empty());
}

TEST(Assistant, AnOldSharedAssistantChannelBecomesItsCreatorsOwn) {
  // Builds a database at the schema from before version 18, inserts data in the old shape, then
  // applies migrations 18 onward. This checks how the migration treats assistant channels.
  testing::TempDir dir;
  db::Connection conn(dir.path() / "old.db");
  for (const auto& m : db::migrations()) {
    if (m.version < 18) conn.execScript(m.sql);
  }
  conn.execScript(R"sql(
    INSERT INTO users (id, email, password_hash, first_name, last_name, created_at) VALUES
      ('u-ada', 'ada@old.test', 'x', 'Ada', 'L', 1), ('u-bob', 'bob@old.test', 'x', 'Bob', 'B', 1),
      ('u-gone', 'gone@old.test', 'x', 'Gone', 'G', 1);
    INSERT INTO organizations (id, name, created_at) VALUES ('o-1', 'One', 1), ('o-2', 'Two', 1);
    INSERT INTO org_members (org_id, user_id, role, joined_at) VALUES
      ('o-1', 'u-ada', 'owner', 1), ('o-1', 'u-bob', 'member', 1), ('o-2', 'u-bob', 'owner', 1);
    INSERT INTO channels (id, org_id, name, is_public, is_dm, created_by, created_at) VALUES
      ('c-shared', 'o-1', 'assistant', 1, 0, 'u-ada', 1), ('c-general', 'o-1', 'general', 1, 0, 'u-ada', 1),
      ('c-orphan', 'o-2', 'Assistant', 1, 0, 'u-gone', 1);
    INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES
      ('c-shared', 'u-ada', 1), ('c-shared', 'u-bob', 1), ('c-general', 'u-bob', 1), ('c-orphan', 'u-bob', 1);
  )sql");
  for (const auto& m : db::migrations()) {
    if (m.version >= 18) conn.execScript(m.sql);
  }
  struct Row {
    std::string id;
    std::int64_t isPublic;
    std::string owner;
    std::string members;
  };
  // After migration, c-shared belongs to its creator u-ada, turns private and keeps only her as a
  // member. c-orphan, named "Assistant" with a creator who is not in o-2, turns private with no
  // owner and no members. c-general is left as it was.
  const std::vector<Row> expected{{"c-general", 1, "", "u-bob"}, {"c-orphan", 0, "", ""}, {"c-shared", 0, "u-ada", "u-ada"}};
  // group_concat yields NULL for a channel with no members, and COALESCE turns that into "", as it
  // does for a missing assistant_for. ORDER BY c.id fixes the row order that expected follows.
  auto st = conn.prepare(
      "SELECT c.id, c.is_public, COALESCE(c.assistant_for, ''), "
      "COALESCE((SELECT group_concat(user_id) FROM channel_members m WHERE m.channel_id = c.id), '') "
      "FROM channels c ORDER BY c.id");
  for (const auto& row : expected) {
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), row.id);
    EXPECT_EQ(st.integer(1), row.isPublic) << row.id;
    EXPECT_EQ(st.text(2), row.owner) << row.id;
    EXPECT_EQ(st.text(3), row.members) << row.id;
  }
  // No channels exist beyond the three expected.
  EXPECT_FALSE(st.step());
}

}  // namespace
}  // namespace corvane
