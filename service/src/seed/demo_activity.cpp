/*
 * Fills Demo Co's #engineering with a fixed script of sixty-four lines plus one deleted message.
 * The rows go straight into the messages, reactions and thread_replies tables, and each one is
 * then passed to chat_api's activity recorders so the feed entries come from the live code path.
 * lines() builds the script, picking each line's author and kind from its index. textOf() turns a
 * line into HTML, and fixedId() gives every row a stable id. Finally the whole channel is marked
 * read, and so are the feed entries older than three days.
 */
#include "seed/demo_activity.hpp"

#include <array>
#include <string>
#include <vector>

#include "chat_api/activity.hpp"
#include "seed/demo.hpp"
#include "seed/demo_time.hpp"

namespace corvane::seed {

namespace {

using namespace demo_ids;


// Left-pads n with zeros to twelve digits after the prefix, so n = 7 gives prefix +
// "000000000007"; a number with more than twelve digits is appended as is.
std::string fixedId(const char* prefix, std::size_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  return std::string(prefix) + digits;
}

// Mention markup that carries the user id as data-id and the label both as data-label and in the
// visible @text.
std::string mention(const char* userId, const char* label) {
  return std::string("<span class=\"mention\" data-type=\"mention\" data-id=\"") + userId + "\" data-label=\"" +
         label + "\" data-mention-suggestion-char=\"@\">@" + label + "</span>";
}

enum class Kind { Mention, Channel, Here, Keyword, Plain, AdaOwn };

struct Line {
  const char* author;
  Kind kind;
  const char* words;
};

const std::array kOthers{kGrace, kLinus, kMargaret};

// One line of chatter per step; the kind says whom it concerns.
std::vector<Line> lines() {
  std::vector<Line> out;
  const char* topics[] = {"the sync bug", "the migration", "the flaky test", "the dashboard", "the API docs",
                          "the login flow", "the cache layer", "the build times"};
  // The kind follows i % 8. Steps 0 and 4 mention kAda and steps 1 and 5 are kAda's own lines.
  // Step 2 alternates between @channel when i % 16 == 2 (2, 18, …) and @here otherwise (10, 26,
  // …). Step 3 hits the keyword, step 6 is @channel when i is a multiple of 3 (6, 30, 54) and
  // plain otherwise, and step 7 is plain. That gives sixteen AdaOwn lines.
  for (std::size_t i = 0; i < 64; ++i) {
    // The author cycles through kGrace, kLinus and kMargaret by i % 3, but AdaOwn lines are stored
    // with kAda as author instead.
    const char* author = kOthers[i % kOthers.size()];
    Kind kind;
    switch (i % 8) {
      case 0: case 4: kind = Kind::Mention; break;
      case 1: kind = Kind::AdaOwn; break;
      case 2: kind = i % 16 == 2 ? Kind::Channel : Kind::Here; break;
      case 3: kind = Kind::Keyword; break;
      case 5: kind = Kind::AdaOwn; break;
      case 6: kind = i % 3 == 0 ? Kind::Channel : Kind::Plain; break;
      default: kind = Kind::Plain; break;
    }
    out.push_back({kind == Kind::AdaOwn ? kAda : author, kind, topics[i % 8]});
  }
  return out;
}

std::string textOf(const Line& line) {
  std::string topic = line.words;
  switch (line.kind) {
    case Kind::Mention: return "<p>" + mention(kAda, "Ada Lovelace") + " could you look at " + topic + "?</p>";
    case Kind::Channel: return "<p>" + mention("broadcast:channel", "channel") + " heads up about " + topic + ".</p>";
    case Kind::Here: return "<p>" + mention("broadcast:here", "here") + " anyone free to pair on " + topic + "?</p>";
    case Kind::Keyword: return "<p>The next <strong>release</strong> depends on " + topic + ".</p>";
    case Kind::AdaOwn: return "<p>I pushed a first pass at " + topic + ", thoughts welcome.</p>";
    case Kind::Plain: return "<p>Notes on " + topic + " are in the doc.</p>";
  }
  // Reached only for a kind value outside the enum.
  return "<p></p>";
}

}  // namespace

void seedDemoActivity(db::Connection& conn, std::int64_t now) {
  {
    // Any message in #engineering makes the whole seeder return, including the ones
    // seedDemoAppsAndFiles posts there. It therefore only fills the channel if it runs while the
    // channel is still empty.
    auto st = conn.prepare("SELECT EXISTS (SELECT 1 FROM messages WHERE channel_id = ?)");
    st.bindAll(kEngineering);
    st.step();
    if (st.integer(0) != 0) return;
  }
  // The keyword row has a fixed id and uses INSERT OR IGNORE, so a rerun keeps a single row. It is
  // dated eleven days back and written before any message is recorded, so it predates every seeded
  // line.
  conn.prepare(
          "INSERT OR IGNORE INTO notification_keywords (id, org_id, user_id, keyword, folded, created_at) "
          "VALUES ('0d000000-0000-4000-c000-000000000001', ?, ?, 'release', 'release', ?)")
      .bindAll(kDemoCo, kAda, now - 11 * kDayMs)
      .run();

  // Ada counts as online for the @here lines, as if she had been at her desk.
  const chat_api::OnlineCheck adaOnline = [](const std::string& userId) { return userId == kAda; };
  // The three statements are prepared once and reused; every use below calls reset() before
  // binding again.
  auto insertMessage = conn.prepare(
      "INSERT INTO messages (id, channel_id, seq, user_id, text, created_at) VALUES (?, ?, ?, ?, ?, ?)");
  auto insertReply = conn.prepare(
      "INSERT INTO thread_replies (id, channel_id, parent_message_id, user_id, text, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  auto insertReaction = conn.prepare(
      "INSERT OR IGNORE INTO reactions (channel_id, target_id, user_id, emoji, created_at) VALUES (?, ?, ?, ?, ?)");

  const auto all = lines();
  const std::int64_t start = now - 10 * kDayMs;
  // Spreads the lines over ten days minus two hours: (240 h − 2 h) / 64 ≈ 3 h 43 min. The last
  // line (i = 63) therefore lands about 5 h 43 min before now, well ahead of the withdrawn message
  // at 90 minutes.
  const std::int64_t step = (10 * kDayMs - 2 * kHourMs) / static_cast<std::int64_t>(all.size());
  const char* emojis[] = {"👍", "🎉", "❤️", "🚀"};
  std::size_t replies = 0;
  std::size_t reactions = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& line = all[i];
    const std::int64_t at = start + static_cast<std::int64_t>(i) * step;
    // Line i gets id suffix and seq i + 1, so seqs run from 1 to 64 and the withdrawn message
    // takes 65.
    const std::string id = fixedId("0d000000-0000-4000-9203-", i + 1);
    const std::string html = textOf(line);
    insertMessage.reset();
    insertMessage.bindAll(id, kEngineering, static_cast<std::int64_t>(i + 1), line.author, html, at);
    insertMessage.run();
    // Recorded right after the insert with the same id, time and HTML, so each feed entry refers
    // to a stored message.
    chat_api::recordTextActivity(conn, {kEngineering, "message", id, id, std::nullopt, line.author, html, at},
                                 adaOnline);
    if (line.kind != Kind::AdaOwn) continue;
    // Someone reacts to each of Ada's messages and someone else replies in its thread.
    const char* reactor = kOthers[(i / 2) % kOthers.size()];
    // i / 2 and i / 2 + 1 always differ mod 3, so the replier is never the reactor. For example, i
    // = 1 gives kGrace reacting and kLinus replying, and i = 5 gives kMargaret and kGrace.
    const char* replier = kOthers[(i / 2 + 1) % kOthers.size()];
    // The emoji cycles through the four by the running reaction count, not by i.
    const char* emoji = emojis[reactions++ % 4];
    insertReaction.reset();
    insertReaction.bindAll(kEngineering, id, reactor, emoji, at + 20 * kMinuteMs);
    insertReaction.run();
    chat_api::recordReactionActivity(
        conn, {kEngineering, "message", id, id, std::nullopt, reactor, emoji, at + 20 * kMinuteMs});
    // Reply ids count only AdaOwn lines, 1 to 16, under their own prefix.
    const std::string replyId = fixedId("0d000000-0000-4000-b203-", ++replies);
    const std::string replyHtml = "<p>Looks good to me, one question inline.</p>";
    insertReply.reset();
    insertReply.bindAll(replyId, kEngineering, id, replier, replyHtml, at + 40 * kMinuteMs);
    insertReply.run();
    chat_api::recordTextActivity(
        conn, {kEngineering, "thread_reply", replyId, id, id, replier, replyHtml, at + 40 * kMinuteMs}, adaOnline);
  }
  // Ada keeps a bookmark here too, of a message deleted since.
  const std::string withdrawn = fixedId("0d000000-0000-4000-9203-", all.size() + 1);
  // Posted by kGrace 90 minutes ago with seq 65, bookmarked by kAda five minutes later and deleted
  // thirty minutes after posting. No activity is recorded for it.
  const std::int64_t withdrawnAt = now - 90 * kMinuteMs;
  insertMessage.reset();
  insertMessage.bindAll(withdrawn, kEngineering, static_cast<std::int64_t>(all.size() + 1), kGrace,
                        "<p>Draft timeline, please ignore.</p>", withdrawnAt);
  insertMessage.run();
  conn.prepare("UPDATE messages SET deleted_at = ? WHERE id = ?").bindAll(withdrawnAt + 30 * kMinuteMs, withdrawn).run();
  conn.prepare(
          "INSERT OR IGNORE INTO bookmarks (id, user_id, channel_id, message_id, created_at) "
          "VALUES ('0d000000-0000-4000-c203-100000000001', ?, ?, ?, ?)")
      .bindAll(kAda, kEngineering, withdrawn, withdrawnAt + 5 * kMinuteMs)
      .run();

  // Seeded chatter counts as read in the channel; in the feed only the last
  // three days stay unread.
  conn.prepare(
          "UPDATE channel_members SET last_read_seq = (SELECT COALESCE(MAX(seq), 0) FROM messages "
          "WHERE channel_id = ?1) WHERE channel_id = ?1")
      .bindAll(kEngineering)
      .run();
  // ?1 is used twice: entries more than three days older than now get read_at = now. With the step
  // above, message lines from i = 46 onward stay unread, along with the later reactions and
  // replies.
  conn.prepare("UPDATE activity_entries SET read_at = ?1 WHERE channel_id = ?2 AND occurred_at < ?1 - ?3")
      .bindAll(now, kEngineering, 3 * kDayMs)
      .run();
}

}  // namespace corvane::seed
