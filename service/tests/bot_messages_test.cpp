// Messages that apps post: stored without a user, under the app's own name,
// picture and blocks, and read back on the wire like any other message.
#include <gtest/gtest.h>

#include "seed/demo.hpp"
#include "store/message_extras.hpp"
#include "store/messages.hpp"
#include "support.hpp"

namespace corvane::testing {
namespace {

using nlohmann::json;
namespace ids = seed::demo_ids;

// Writes straight through the store inside a transaction, so the tests can set app fields that the
// HTTP route does not take from people. The database lock is held through the commit, and the
// inserted message is returned in its wire form.
json insert(TestServer& server, const store::NewMessage& message) {
  auto conn = server.services().db.lock();
  db::Transaction tx(*conn);
  auto wire = store::insertMessage(*conn, message);
  tx.commit();
  return wire;
}

// The app's fields come back unchanged: no user, bot flag, name, picture and blocks. The text is
// stored as given, markup included. A person's message has `is_bot` false, null app fields and no
// `blocks` key at all.
TEST(BotMessages, StoredFieldsTravelOnTheWire) {
  TestServer server;
  const json blocks = json::array({
      {{"type", "header"}, {"text", {{"type", "plain_text"}, {"text", "Push to main"}}}},
      {{"type", "section"}, {"text", {{"type", "mrkdwn"}, {"text", "*3 commits* <https://x.test|view>"}}}},
  });
  store::NewMessage app;
  app.channelId = ids::kDemoRandom;
  app.text = "<p>Push to main</p><img src=x onerror=alert(1)>";  // kept as given
  app.createdAt = 5000;
  app.isBot = true;
  app.botName = "GitHub";
  app.botAvatarUrl = "https://avatars.test/gh.png";
  app.blocks = blocks;
  auto wire = insert(server, app);
  EXPECT_EQ(wire.at("user_id"), nullptr);
  EXPECT_EQ(wire.at("is_bot"), true);
  EXPECT_EQ(wire.at("bot_name"), "GitHub");
  EXPECT_EQ(wire.at("bot_avatar_url"), "https://avatars.test/gh.png");
  EXPECT_EQ(wire.at("blocks"), blocks);
  EXPECT_EQ(wire.at("text"), app.text);

  store::NewMessage person;
  person.channelId = ids::kDemoRandom;
  person.userId = ids::kAda;
  person.text = "<p>hi</p>";
  person.createdAt = 6000;
  auto plain = insert(server, person);
  EXPECT_EQ(plain.at("is_bot"), false);
  EXPECT_EQ(plain.at("bot_name"), nullptr);
  EXPECT_EQ(plain.at("bot_avatar_url"), nullptr);
  EXPECT_FALSE(plain.contains("blocks"));

  // A member reading the channel sees the app's message as stored.
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  // The bootstrap read has to return the same app fields as the insert did, so apps' messages
  // render like stored.
  auto res = server.call("GET", std::string("/chat/channels/") + ids::kDemoRandom + "/bootstrap", std::nullopt, ada);
  ASSERT_EQ(res.status, 200) << res.body;
  const json body = res.json();
  json read;
  for (const auto& m : body.at("messages")) {
    if (m.at("id") == wire.at("id")) read = m;
  }
  ASSERT_TRUE(read.is_object());
  EXPECT_EQ(read.at("bot_name"), "GitHub");
  EXPECT_EQ(read.at("blocks"), blocks);

  // Deleting takes the blocks along with the words.
  {
    auto conn = server.services().db.lock();
    store::softDeleteMessage(*conn, wire.at("id").get<std::string>(), 7000);
    auto after = store::messageWire(*conn, ids::kDemoRandom, wire.at("id").get<std::string>());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->at("deleted"), true);
    EXPECT_FALSE(after->contains("blocks"));
    EXPECT_EQ(after->at("bot_name"), "GitHub");
  }
}

// Posting over HTTP ignores the app fields a person sends. The message is attributed to the
// caller, flagged as not from an app, and stored without blocks.
TEST(BotMessages, PeopleCannotPostAsAnApp) {
  TestServer server;
  auto ada = server.tokenFor("ada@demo.test", ids::kDemoCo);
  auto res = server.call("POST", std::string("/chat/channels/") + ids::kDemoRandom + "/messages",
                         json{{"text", "<p>hello</p>"},
                              {"is_bot", true},
                              {"bot_name", "GitHub"},
                              {"blocks", json::array({{{"type", "divider"}}})}},
                         ada);
  ASSERT_LT(res.status, 300) << res.body;
  // Either response shape is accepted, the message wrapped under `message` or returned bare.
  auto wire = res.json().contains("message") ? res.json().at("message") : res.json();
  EXPECT_EQ(wire.at("user_id"), ids::kAda);
  EXPECT_EQ(wire.at("is_bot"), false);
  EXPECT_EQ(wire.at("bot_name"), nullptr);
  EXPECT_FALSE(wire.contains("blocks"));
}

}  // namespace
}  // namespace corvane::testing
