/*
 * Appends five demo messages to the end of their channels and sets one member's status, each with
 * a single statement that adds a row only when it is missing. Because appendOnce computes the next
 * seq inside the insert, the order of the `lines` array sets their order within each channel.
 */
#include "seed/demo_unread.hpp"

#include <string>

#include "seed/demo.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

struct UnreadLine {
  const char* id;
  const char* channelId;
  const char* author;
  std::string text;
  std::int64_t minutesAgo;
};

// Appended after whatever the channel holds, so it stays unread for everyone
// who had read the channel before, and never added twice.
void appendOnce(db::Connection& conn, const UnreadLine& line, std::int64_t now) {
  // seq is one past the channel's highest, or 1 in an empty channel; the NOT EXISTS test on the id
  // makes repeat runs do nothing.
  conn.prepare(
          "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) "
          "SELECT ?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM messages WHERE channel_id = ?2), ?3, ?4, ?5 "
          "WHERE NOT EXISTS (SELECT 1 FROM messages WHERE id = ?1)")
      .bindAll(line.id, line.channelId, line.author, line.text, now - line.minutesAgo * kMinuteMs)
      .run();
}

}  // namespace

void seedDemoUnread(db::Connection& conn, std::int64_t now) {
  // The mention markup carries Ada's id together with her display label.
  const std::string adaMention =
      "<span class=\"mention\" data-type=\"mention\" data-id=\"" + std::string(kAda) +
      "\" data-label=\"Ada Lovelace\" data-mention-suggestion-char=\"@\">@Ada Lovelace</span>";
  const UnreadLine lines[] = {
      {"0d000000-0000-4000-9202-900000000001", kDemoRandom, kGrace, "<p>Who else is in for the hackathon?</p>", 40},
      {"0d000000-0000-4000-9202-900000000002", kDemoRandom, kLinus, "<p>Count me in. I'll bring snacks.</p>", 35},
      {"0d000000-0000-4000-9202-900000000003", kDemoRandom, kGrace, "<p>Great, sign-ups close on Friday.</p>", 30},
      {"0d000000-0000-4000-9206-900000000001", kDemoDmAdaGrace, kGrace,
       "<p>The launch plan looks good, a few notes inline.</p>", 20},
      {"0d000000-0000-4000-9203-900000000001", kEngineering, kLinus,
       "<p>" + adaMention + " can you review the release checklist?</p>", 15},
  };
  for (const auto& line : lines) appendOnce(conn, line, now);
  // Selecting from users inserts nothing when that user row is missing.
  conn.prepare(
          "INSERT OR IGNORE INTO workspace_statuses (org_id, user_id, status_text, status_emoji, "
          "pause_notifications, updated_at) SELECT ?, id, 'Heads down', '🎧', 1, ? FROM users WHERE id = ?")
      .bindAll(kDemoCo, now, kMargaret)
      .run();
}

}  // namespace corvane::seed
