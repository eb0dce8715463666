/*
 * Fills in the demo assistant conversations in two stages. seedDemoAssistantData works on the
 * caller's connection: it claims the two assistant channels for their creators and appends three
 * link lines to kDemoDesign, each step guarded so a rerun adds nothing. seedDemoAssistant runs
 * later with the services. It asks two fixed questions as kAda and stores the answers
 * assistant::answerFor produces, one transaction per question, and does nothing once the assistant
 * channel has any message.
 */
#include "seed/demo_assistant.hpp"

#include <array>
#include <string>

#include "assistant/answers.hpp"
#include "assistant/responder.hpp"
#include "seed/demo.hpp"
#include "seed/demo_time.hpp"
#include "store/messages.hpp"
#include "util/ids.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

struct DemoLinkLine {
  const char* id;
  const char* author;
  std::string html;
  std::int64_t minutesAgo;
};

std::string demoAnchor(const std::string& url, const std::string& label) {
  return "<a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"" + url + "\">" + label + "</a>";
}

bool channelHasMessages(db::Connection& conn, const char* channelId) {
  auto st = conn.prepare("SELECT 1 FROM messages WHERE channel_id = ? LIMIT 1");
  st.bindAll(channelId);
  return st.step();
}

}  // namespace

void seedDemoAssistantData(db::Connection& conn, std::int64_t now) {
  // The assistant_for IS NULL test makes this a one-time change; a channel that is already claimed
  // keeps its owner.
  conn.prepare("UPDATE channels SET assistant_for = created_by, is_public = 0 WHERE id IN (?, ?) AND assistant_for IS NULL")
      .bindAll(kDemoAssistant, kOrbitAssistant)
      .run();

  const std::array lines{
      DemoLinkLine{"0d000000-0000-4000-9208-a00000000001", kMargaret,
                   "<p>Moodboard for the onboarding refresh: " +
                       demoAnchor("https://www.figma.com/file/corvane-onboarding", "figma.com/file/corvane-onboarding") +
                       "</p>",
                   120},
      DemoLinkLine{"0d000000-0000-4000-9208-a00000000002", kAda,
                   "<p>We agreed to follow these motion guidelines: " +
                       demoAnchor("https://m3.material.io/styles/motion/overview",
                                  "https://m3.material.io/styles/motion/overview") +
                       "</p>",
                   110},
      DemoLinkLine{"0d000000-0000-4000-9208-a00000000003", kMargaret,
                   "<p>And the icon set, for the empty states: " + demoAnchor("https://lucide.dev/icons/", "lucide.dev/icons") +
                       "</p>",
                   100},
  };
  bool added = false;
  for (const auto& line : lines) {
    // Each line is checked by its own id, so a partly seeded channel gets only the missing ones.
    if (hasRow(conn, "messages", line.id)) continue;
    // Appended after the channel's history, in time order.
    conn.prepare(
            "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) "
            "SELECT ?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM messages WHERE channel_id = ?2), ?3, ?4, ?5")
        .bindAll(line.id, kDemoDesign, line.author, line.html, now - line.minutesAgo * kMinuteMs)
        .run();
    added = true;
  }
  // Seeded lines count as read, like the channel's earlier history.
  if (added) {
    // MAX(seq) needs no COALESCE here because at least one line was just inserted.
    conn.prepare(
            "UPDATE channel_members SET last_read_seq = (SELECT MAX(seq) FROM messages WHERE channel_id = ?1) "
            "WHERE channel_id = ?1")
        .bindAll(kDemoDesign)
        .run();
  }
}

void seedDemoAssistant(app::Services& services) {
  {
    auto conn = services.db.lock();
    // Checked under a short lock that is released before the questions, since each question takes
    // the lock again.
    if (channelHasMessages(*conn, kDemoAssistant)) return;
  }
  const std::int64_t now = util::nowMillis();
  const std::array<std::pair<const char*, std::int64_t>, 2> questions{{
      {"<p>Who has been most active in the workspace today?</p>", 40},
      {"<p>Show me activity statistics for all channels</p>", 25},
  }};
  // Each question is stored, answered and committed before the next, so the channel reads
  // question, answer, question, answer. The questions are 40 and 25 minutes old.
  for (const auto& [html, minutesAgo] : questions) {
    const std::int64_t askedAt = now - minutesAgo * kMinuteMs;
    assistant::Answer answer;
    {
      auto conn = services.db.lock();
      db::Transaction tx(*conn);
      store::NewMessage question;
      question.channelId = kDemoAssistant;
      question.userId = kAda;
      question.text = html;
      question.createdAt = askedAt;
      store::insertMessage(*conn, question);
      assistant::AnswerContext context{{kDemoCo, kAda}, askedAt, assistant::LinkBase{services.publicUrl}, {}};
      // The answer is computed on the same connection inside the transaction, after the question
      // row has been inserted.
      answer = assistant::answerFor(*conn, context, html);
      // The reply is a bot message dated two seconds after its question.
      store::NewMessage reply{kDemoAssistant, std::nullopt, answer.text, {}, askedAt + 2000, true,
                              std::string(assistant::kAssistantBotName), std::nullopt, answer.blocks};
      store::insertMessage(*conn, reply);
      conn->prepare(
              "UPDATE channel_members SET last_read_seq = (SELECT MAX(seq) FROM messages WHERE channel_id = ?1) "
              "WHERE channel_id = ?1")
          .bindAll(kDemoAssistant)
          .run();
      tx.commit();
    }
  }
}

}  // namespace corvane::seed
