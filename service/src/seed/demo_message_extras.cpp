/*
 * Adds reactions, a reply thread, a pin and a bookmark to the general messages that
 * seedDemoMessages created, and a lunch poll with two votes in random. Each group first checks a
 * marker row and returns if it exists, so it runs once. Times come from the existing messages'
 * created_at, or from now for the poll.
 */
#include "seed/demo_message_extras.hpp"

#include <array>
#include <optional>
#include <string>

#include "seed/demo.hpp"
#include "store/polls.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;
using namespace demo_extras_ids;

// Returns true when the given query, bound to one id, yields a row, so one helper serves any
// table.
bool exists(db::Connection& conn, const char* sql, const std::string& id) {
  auto st = conn.prepare(sql);
  st.bindAll(id);
  return st.step();
}

// Empty when the message is absent, so callers can skip extras whose target was never seeded.
std::optional<std::int64_t> createdAt(db::Connection& conn, const char* messageId) {
  auto st = conn.prepare("SELECT created_at FROM messages WHERE id = ?");
  st.bindAll(messageId);
  if (!st.step()) return std::nullopt;
  return st.integer(0);
}

void seedGeneral(db::Connection& conn) {
  // The first reply marks the group as seeded.
  if (exists(conn, "SELECT 1 FROM thread_replies WHERE id = ?", kFreezeReply1)) return;
  auto welcomeAt = createdAt(conn, kWelcomeMessage);
  auto freezeAt = createdAt(conn, kFreezeMessage);
  // If general already held other messages, seeding skipped it and these ids do not exist, so
  // nothing is added. All the times below are offsets from these two messages.
  if (!welcomeAt || !freezeAt) return;

  struct Reaction {
    const char* target;
    const char* user;
    const char* emoji;
  };
  for (const auto& r : std::array<Reaction, 4>{{
           {kWelcomeMessage, kGrace, "👋"},
           {kWelcomeMessage, kLinus, "👋"},
           {kWelcomeMessage, kMargaret, "🎉"},
           {kFreezeMessage, kAda, "👍"},
       }}) {
    // All four reactions share one time, a minute after the welcome message.
    conn.prepare(
            "INSERT OR IGNORE INTO reactions (channel_id, target_id, user_id, emoji, created_at) "
            "VALUES (?, ?, ?, ?, ?)")
        .bindAll(kDemoGeneral, r.target, r.user, r.emoji, *welcomeAt + kMinuteMs)
        .run();
  }

  struct Reply {
    const char* id;
    const char* user;
    const char* text;
  };
  std::int64_t at = *freezeAt;
  for (const auto& r : std::array<Reply, 3>{{
           {kFreezeReply1, kAda, "<p>Does the freeze cover the docs site too?</p>"},
           {"0d000000-0000-4000-a201-000000000002", kGrace, "<p>Docs can still ship, code cannot.</p>"},
           {"0d000000-0000-4000-a201-000000000003", kLinus, "<p>Noted, I'll land the parser fix before Friday.</p>"},
       }}) {
    // at is advanced before it is bound, so the replies land 2, 4 and 6 minutes after the freeze
    // message.
    conn.prepare(
            "INSERT OR IGNORE INTO thread_replies (id, channel_id, parent_message_id, user_id, text, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?)")
        .bindAll(r.id, kDemoGeneral, kFreezeMessage, r.user, r.text, at += 2 * kMinuteMs)
        .run();
  }
  conn.prepare(
          "INSERT OR IGNORE INTO pins (id, channel_id, message_id, pinned_by, pinned_at) "
          "VALUES ('0d000000-0000-4000-b201-000000000001', ?, ?, ?, ?)")
      .bindAll(kDemoGeneral, kWelcomeMessage, kAda, *welcomeAt + kMinuteMs)
      .run();
  conn.prepare(
          "INSERT OR IGNORE INTO bookmarks (id, user_id, channel_id, message_id, created_at) "
          "VALUES ('0d000000-0000-4000-c201-000000000001', ?, ?, ?, ?)")
      .bindAll(kAda, kDemoGeneral, kFreezeMessage, *freezeAt + kMinuteMs)
      .run();
}

void seedRandomPoll(db::Connection& conn, std::int64_t now) {
  if (exists(conn, "SELECT 1 FROM messages WHERE id = ?", kLunchPoll)) return;
  // The insert computes seq itself as one past the channel's highest seq, or 1 for an empty
  // channel. ?2 is reused for the channel filter.
  conn.prepare(
          "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) "
          "SELECT ?1, ?2, COALESCE(MAX(seq), 0) + 1, ?3, ?4, ?5 FROM messages WHERE channel_id = ?2")
      .bindAll(kLunchPoll, kDemoRandom, kGrace, "<p>📊 Which day for the team lunch?</p>", now - 2 * 60 * kMinuteMs)
      .run();
  // Options are value and label pairs. The votes below go to wed and thu, a minute apart, starting
  // 90 minutes before now.
  store::createPoll(conn, kLunchPoll, "Which day for the team lunch?",
                    {{"tue", "Tuesday"}, {"wed", "Wednesday"}, {"thu", "Thursday"}});
  const std::int64_t votedAt = now - 90 * kMinuteMs;
  store::castVote(conn, kLunchPoll, "wed", kLinus, votedAt);
  store::castVote(conn, kLunchPoll, "thu", kMargaret, votedAt + kMinuteMs);
  // Seeded content counts as read, like the rest of the demo history, for
  // whoever had read everything before it.
  conn.prepare(
          "UPDATE channel_members SET last_read_seq = (SELECT seq FROM messages WHERE id = ?2) "
          "WHERE channel_id = ?1 AND last_read_seq = (SELECT seq - 1 FROM messages WHERE id = ?2)")
      .bindAll(kDemoRandom, kLunchPoll)
      .run();
}

}  // namespace

// The two groups are independent, so either one may be skipped while the other is added.
void seedDemoMessageExtras(db::Connection& conn, std::int64_t now) {
  seedGeneral(conn);
  seedRandomPoll(conn, now);
}

}  // namespace corvane::seed
