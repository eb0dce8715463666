/*
 * Fills the demo channels with fixed messages, one batch per channel. insertLines skips any
 * channel that already has a message, numbers the lines from 1 as seq, derives each id from the
 * channel code and seq, and then marks the channel as read for all its members. The history
 * channel gets 5000 lines from a generator with a fixed seed, so every run gives the same texts
 * and authors at the same offsets from now. Timezones and one workspace status are filled in only
 * where none exist.
 */
#include "seed/demo_messages.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "chat_api/messages_call_notices.hpp"
#include "seed/demo.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;

struct SeedMessage {
  const char* author;
  std::string text;
  std::int64_t at;
};

// Fixed, UUID-shaped ids (never plain numbers): "…-9<channel>-<seq>".
std::string messageId(const char* channelCode, std::int64_t seq) {
  // Pads to twelve digits and never truncates. For example, channel "201" with seq 7 gives
  // "0d000000-0000-4000-9201-000000000007", the id that demo_message_extras knows as
  // kFreezeMessage.
  std::string digits = std::to_string(seq);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  return std::string("0d000000-0000-4000-9") + channelCode + "-" + digits;
}

// EXISTS always returns 0 or 1, so the single step always has a row to read.
bool hasMessages(db::Connection& conn, const char* channelId) {
  auto st = conn.prepare("SELECT EXISTS (SELECT 1 FROM messages WHERE channel_id = ?)");
  st.bindAll(channelId);
  st.step();
  return st.integer(0) != 0;
}

void insertLines(db::Connection& conn, const char* channelId, const char* channelCode,
                 const std::vector<SeedMessage>& lines) {
  // Any existing message, seeded or not, leaves the whole channel alone, so a rerun adds nothing.
  if (hasMessages(conn, channelId)) return;
  // Because the row is selected from users, nothing is inserted when the author id is unknown.
  auto st = conn.prepare(
      "INSERT OR IGNORE INTO messages (id, channel_id, seq, user_id, text, created_at) "
      "SELECT ?, ?, ?, id, ?, ? FROM users WHERE id = ?");
  // seq follows the list order from 1, so each line's seq and id are tied to its position.
  std::int64_t seq = 0;
  for (const auto& line : lines) {
    ++seq;
    // One prepared statement is reset and rebound for each line, which for the history channel
    // means 5000 times.
    st.reset();
    st.bindAll(messageId(channelCode, seq), channelId, seq, line.text, line.at, line.author);
    st.run();
  }
  // Seeded history counts as read; what arrives later is unread as usual.
  conn.prepare(
          "UPDATE channel_members SET last_read_seq = (SELECT COALESCE(MAX(seq), 0) FROM messages "
          "WHERE channel_id = ?1) WHERE channel_id = ?1")
      .bindAll(channelId)
      .run();
}

// Wraps text in a paragraph without escaping it, so the phrases can carry inline markup.
std::string para(const std::string& text) { return "<p>" + text + "</p>"; }

constexpr std::array kPhrases{
    "Morning! Picking up the release checklist today.",
    "The build on main is green again.",
    "Can someone review the migration before lunch?",
    "Pushed a fix for the flaky login test.",
    "Standup notes are in the doc, <strong>please add yours</strong>.",
    "Anyone seen the latency graph since yesterday's deploy?",
    "I'll pair with you on the sync bug after three.",
    "Design review moved to Thursday.",
    "Customer call went well; they want the export feature.",
    "Heads up: the staging database restarts at 18:00.",
    "Merged. Thanks for the quick turnaround!",
    "Here's the snippet: <code>make bench</code> shows the numbers.",
    "Coffee break, back in ten.",
    "We should write this decision down before we forget why.",
    "Updated the onboarding guide with the new steps.",
    "The retry logic needs a cap, otherwise it spins forever.",
    "Great demo today, everyone.",
    "Closing the week: three features shipped, two bugs left.",
    "Does anybody have the link to the roadmap?",
    "Benchmarks look stable across the last ten runs.",
};

constexpr std::array kAuthors{kAda, kGrace, kLinus, kMargaret};

// Spread over 60 days up to `now`, at uneven gaps, by rotating authors.
std::vector<SeedMessage> historyLines(std::int64_t now) {
  // 60 days less five minutes split over 5000 lines gives a step of roughly 17 minutes.
  constexpr int kCount = 5000;
  const std::int64_t start = now - 60 * kDayMs;
  // Line i is placed at start + i * step plus up to step/2 of jitter. Each line therefore stays
  // before the next, and the last one lands at least five minutes before now.
  const std::int64_t step = (now - 5 * kMinuteMs - start) / kCount;
  std::vector<SeedMessage> lines;
  lines.reserve(kCount);
  std::uint32_t rng = 20240101;  // fixed: the same history every time
  for (int i = 0; i < kCount; ++i) {
    // One 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32.
    rng = rng * 1664525u + 1013904223u;
    // The author, the jitter and the phrase each read a different shift of the same state.
    const char* author = kAuthors[(rng >> 8) % kAuthors.size()];
    std::int64_t at = start + i * step + static_cast<std::int64_t>((rng >> 4) % (step / 2 + 1));
    // The (#n) suffix, from 1 to 5000, makes every text distinct, since only 20 phrases cycle.
    std::string text = std::string(kPhrases[(rng >> 12) % kPhrases.size()]) + " (#" +
                       std::to_string(i + 1) + ")";
    lines.push_back(SeedMessage{author, para(text), at});
  }
  return lines;
}

}  // namespace

void seedDemoMessages(db::Connection& conn, std::int64_t now) {
  using chat_api::CallNotice;
  using chat_api::callNoticeText;
  // today sits three hours before now, and the fixed lines are offsets from it, so they stay
  // within the last two days. demo_calls uses the same anchor.
  const std::int64_t today = now - 3 * 60 * kMinuteMs;
  // Order matters here, because position fixes seq and id: the welcome line is seq 1 and the
  // freeze reminder seq 7, the two messages demo_message_extras looks up.
  insertLines(conn, kDemoGeneral, "201",
              {
                  {kAda, para("Welcome to <strong>Demo Co</strong>! This is the place for company-wide news."), today - kDayMs},
                  {kGrace, para("Glad to be here. The planning doc is pinned in #engineering."), today - kDayMs + 4 * kMinuteMs},
                  {kLinus, para("Hi all 👋"), today - kDayMs + 9 * kMinuteMs},
                  {kAda, callNoticeText(CallNotice::StartedVideo), today - 30 * kMinuteMs},
                  {kAda, callNoticeText(CallNotice::Ended, 240), today - 26 * kMinuteMs},
                  {kMargaret, para("Thanks for the sync. Notes to follow."), today - 25 * kMinuteMs},
                  {kGrace, para("Reminder: release freeze starts Friday."), today - 10 * kMinuteMs},
              });
  insertLines(conn, kDemoLeadership, "205",
              {
                  {kAda, para("Budget review next week, just the two of us."), today - 2 * kDayMs},
                  {kGrace, para("Works for me. I'll bring the hiring plan."), today - 2 * kDayMs + 5 * kMinuteMs},
              });
  insertLines(conn, kDemoHistory, "207", historyLines(now));
  // These notices sit at the same offsets from today as the calls in demo_calls. The answered call
  // lasts 724 s (12 min 4 s), and the missed one ends after its 45-second ring.
  insertLines(conn, kDemoDmAdaGrace, "206",
              {
                  // Their call history; the calls themselves are in seed/demo_calls.cpp.
                  {kAda, callNoticeText(CallNotice::StartedAudio), today - 2 * kDayMs},
                  {kAda, callNoticeText(CallNotice::Ended, 12 * 60 + 4), today - 2 * kDayMs + 12 * kMinuteMs + 4000},
                  {kGrace, callNoticeText(CallNotice::StartedAudio), today - kDayMs},
                  {kGrace, callNoticeText(CallNotice::Missed), today - kDayMs + 45000},
                  {kAda, para("Do you have a minute to look at the launch plan?"), today - 90 * kMinuteMs},
                  {kGrace, para("Sure, send it over. I'm free after standup."), today - 85 * kMinuteMs},
              });
  insertLines(conn, kDemoDesign, "208",
              {
                  {kMargaret, para("First pass at the onboarding screens is up for review."), today - kDayMs},
                  {kAda, para("Looks great. Can we try a lighter header?"), today - kDayMs + 20 * kMinuteMs},
              });

  // Profile details that only fill gaps, so edits made since are kept.
  for (auto [user, zone] : std::array<std::pair<const char*, const char*>, 4>{{
           {kAda, "Europe/London"},
           {kGrace, "America/New_York"},
           {kLinus, "Europe/Helsinki"},
           {kMargaret, "America/Los_Angeles"},
       }}) {
    conn.prepare("UPDATE users SET timezone = ? WHERE id = ? AND timezone IS NULL").bindAll(zone, user).run();
  }
  // Selecting from users inserts nothing if kGrace is absent, and OR IGNORE leaves a conflicting
  // existing status as it is.
  conn.prepare(
          "INSERT OR IGNORE INTO workspace_statuses (org_id, user_id, status_text, status_emoji, "
          "pause_notifications, updated_at) SELECT ?, id, 'In planning meetings', '📅', 0, ? "
          "FROM users WHERE id = ?")
      .bindAll(kDemoCo, now, kGrace)
      .run();
}

}  // namespace corvane::seed
