// Today's messages, unread messages and mentions.

#include <algorithm>
#include <map>

#include "assistant/answer_parts.hpp"
#include "chat_api/activity.hpp"

namespace corvane::assistant::parts {

namespace {

// At most this many conversations are listed in today's summary, busiest first; the note above the
// list still counts all of them.
constexpr std::size_t kDailyMaxChannels = 8;
// Caps the unread and mention lists; the totals in their notes still cover every entry.
constexpr std::size_t kDailyMaxItems = 15;

// Per-conversation tally for today's summary. The two pointers point into the texts vector of
// todaySummary, so a ChannelDay must not outlive that vector.
struct ChannelDay {
  std::string channelId;
  std::string label;
  std::int64_t messages = 0;
  const store::ReadableText* mostReacted = nullptr;
  const store::ReadableText* mostReplied = nullptr;
};

// Formats one text as its author's name followed by the quoteOf rendering of its HTML in curly
// quotes.
std::string saidBy(const store::ReadableText& text) { return text.authorName + ": \u201C" + quoteOf(text.html) + "\u201D"; }

}  // namespace

// Counts top-level messages since UTC midnight per conversation. It then lists the busiest
// conversations, each with its most reacted and most replied message.
Answer todaySummary(db::Connection& conn, const AnswerContext& context) {
  const auto since = startOfUtcDay(context.now);
  const auto texts = store::readableTextsSince(conn, context.scope, since);
  std::map<std::string, ChannelDay> days;
  std::int64_t total = 0;
  for (const auto& text : texts) {
    // Thread replies are skipped, so they appear in neither the totals nor the highlights.
    if (text.isReply) continue;
    // operator[] creates the entry on a conversation's first message; the id and label are set
    // again on each later message of the same channel.
    auto& day = days[text.channelId];
    day.channelId = text.channelId;
    day.label = conversationLabel(text.channelName, text.isDm);
    ++day.messages;
    ++total;
    // A message becomes the highlight only if it has at least one reaction and strictly more than
    // the current highlight, so on a tie the first one seen stays; reactions 2, 3, 3 keep the
    // first message with 3.
    if (text.reactions > 0 && (!day.mostReacted || text.reactions > day.mostReacted->reactions)) day.mostReacted = &text;
    if (text.replies > 0 && (!day.mostReplied || text.replies > day.mostReplied->replies)) day.mostReplied = &text;
  }
  AnswerBuilder answer("Today's messages");
  if (total == 0) return std::move(answer.note("No messages yet today in the conversations you can read.")).finish();
  answer.note(counted(total, "message", "messages") + " in " +
              counted(static_cast<std::int64_t>(days.size()), "conversation", "conversations") + " since midnight UTC.");
  // The map orders conversations by id, and the stable sort by message count keeps that id order
  // among conversations with equal counts.
  std::vector<const ChannelDay*> ordered;
  for (const auto& [id, day] : days) ordered.push_back(&day);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const ChannelDay* a, const ChannelDay* b) { return a->messages > b->messages; });
  // Trims only the listing; the note above already counted every conversation.
  if (ordered.size() > kDailyMaxChannels) ordered.resize(kDailyMaxChannels);
  for (const auto* day : ordered) {
    answer.divider().linked(day->label + ": " + counted(day->messages, "message", "messages"), "Open",
                            context.links.conversation(day->channelId));
    if (day->mostReacted) {
      answer.linked("Most reacted (" + counted(day->mostReacted->reactions, "reaction", "reactions") + ") \u2014 " +
                        saidBy(*day->mostReacted),
                    "Open message", context.links.message(day->channelId, day->mostReacted->id));
    }
    if (day->mostReplied) {
      answer.linked("Most replied (" + counted(day->mostReplied->replies, "reply", "replies") + ") \u2014 " +
                        saidBy(*day->mostReplied),
                    "Open message", context.links.message(day->channelId, day->mostReplied->id));
    }
  }
  return std::move(answer).finish();
}

// Lists conversations in the order unreadConversations returns them, up to kDailyMaxItems, after a
// note that totals the unread messages over all of them.
Answer unreadSummary(db::Connection& conn, const AnswerContext& context) {
  const auto unread = store::unreadConversations(conn, context.scope);
  AnswerBuilder answer("Your unread messages");
  if (unread.empty()) return std::move(answer.note("You're all caught up: nothing is unread.")).finish();
  std::int64_t total = 0;
  for (const auto& conversation : unread) total += conversation.unread;
  answer.note(counted(total, "unread message", "unread messages") + " in " +
              counted(static_cast<std::int64_t>(unread.size()), "conversation", "conversations") + ".");
  for (std::size_t i = 0; i < unread.size() && i < kDailyMaxItems; ++i) {
    const auto& conversation = unread[i];
    answer.linked(conversationLabel(conversation.name, conversation.isDm) + ": " +
                      counted(conversation.unread, "unread message", "unread messages"),
                  "Open", context.links.conversation(conversation.channelId));
    // A latest-message preview appears only when the store reports a latest message id.
    if (conversation.latestMessageId) {
      answer.context("Latest from " + conversation.latestAuthor + ": \u201C" + quoteOf(conversation.latestHtml, 120) +
                     "\u201D");
    }
  }
  return std::move(answer).finish();
}

// Collects messages from others in the last kAnswerDayMs that name the member or carry a channel
// or here mention, then sorts them newest first.
Answer mentions(db::Connection& conn, const AnswerContext& context) {
  const auto texts = store::readableTextsSince(conn, context.scope, context.now - kAnswerDayMs);
  std::vector<const store::ReadableText*> found;
  for (const auto& text : texts) {
    // The member's own messages never count as mentions, even when they mention the whole channel.
    if (text.authorId == context.scope.userId) continue;
    const auto targets = chat_api::mentionTargets(text.html);
    const bool named = std::find(targets.userIds.begin(), targets.userIds.end(), context.scope.userId) !=
                       targets.userIds.end();
    // A message is added once even if it both names the member and mentions the channel.
    if (named || targets.channel || targets.here) found.push_back(&text);
  }
  std::stable_sort(found.begin(), found.end(), [](const store::ReadableText* a, const store::ReadableText* b) {
    return a->createdAt > b->createdAt;
  });
  AnswerBuilder answer("Your mentions in the last 24 hours");
  if (found.empty()) return std::move(answer.note("Nobody mentioned you in the last 24 hours.")).finish();
  answer.note(counted(static_cast<std::int64_t>(found.size()), "mention", "mentions") + ", newest first.");
  for (std::size_t i = 0; i < found.size() && i < kDailyMaxItems; ++i) {
    const auto& text = *found[i];
    answer.linked(saidBy(text), "Open message", context.links.message(text.channelId, text.messageId))
        .context(conversationLabel(text.channelName, text.isDm) + (text.isReply ? " (in a thread)" : "") + " \u00B7 " +
                 timeLabel(text.createdAt));
  }
  return std::move(answer).finish();
}

}  // namespace corvane::assistant::parts
