// Who is active, what is discussed, how busy each channel is.

#include <algorithm>
#include <map>

#include "assistant/answer_parts.hpp"
#include "assistant/topics.hpp"
#include "chat_api/activity.hpp"

namespace corvane::assistant::parts {

namespace {

// Only the top five members are listed, though the note counts every member who wrote.
constexpr std::size_t kTeamMaxMembers = 5;
constexpr std::size_t kTeamMaxChannels = 15;

// Per-author tally of today's top-level messages and thread replies.
struct MemberDay {
  std::string name;
  std::int64_t messages = 0;
  std::int64_t replies = 0;
};

// Joins topics as "word (count)" separated by commas, so {deploy 4, release 2} gives "deploy (4),
// release (2)"; an empty list gives an empty string.
std::string topicList(const std::vector<TopicCount>& topics) {
  std::string out;
  for (const auto& topic : topics) {
    if (!out.empty()) out += ", ";
    out += topic.text + " (" + std::to_string(topic.count) + ")";
  }
  return out;
}

}  // namespace

// Tallies today's messages and thread replies per author id since UTC midnight, then ranks members
// by the sum of the two.
Answer activeMembers(db::Connection& conn, const AnswerContext& context) {
  const auto texts = store::readableTextsSince(conn, context.scope, startOfUtcDay(context.now));
  std::map<std::string, MemberDay> members;
  for (const auto& text : texts) {
    if (!text.authorId) continue;  // apps are not members
    // Entries are keyed by author id, so two members with the same display name stay apart; the
    // name shown comes from the last text seen.
    auto& member = members[*text.authorId];
    member.name = text.authorName;
    // The conditional picks which counter to increment.
    ++(text.isReply ? member.replies : member.messages);
  }
  std::vector<const MemberDay*> ordered;
  for (const auto& [id, member] : members) ordered.push_back(&member);
  // With the stable sort, members with equal totals keep the map's id order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const MemberDay* a, const MemberDay* b) {
    return a->messages + a->replies > b->messages + b->replies;
  });
  AnswerBuilder answer("Most active today");
  if (ordered.empty()) return std::move(answer.note("Nobody has written yet today in the conversations you can read.")).finish();
  answer.note(counted(static_cast<std::int64_t>(ordered.size()), "member has", "members have") +
              " written since midnight UTC.");
  for (std::size_t i = 0; i < ordered.size() && i < kTeamMaxMembers; ++i) {
    const auto& member = *ordered[i];
    answer.line(std::to_string(i + 1) + ". " + member.name + ": " + counted(member.messages, "message", "messages") +
                ", " + counted(member.replies, "thread reply", "thread replies"));
  }
  return std::move(answer).finish();
}

Answer trendingTopics(db::Connection& conn, const AnswerContext& context) {
  const auto texts = store::readableTextsSince(conn, context.scope, context.now - kAnswerWeekMs);
  std::vector<std::string> plain;
  for (const auto& text : texts) {
    // Only texts with an author id feed the topic count, and the note's message count covers just
    // those texts.
    if (text.authorId) plain.push_back(chat_api::plainText(text.html));
  }
  // Keeps up to 10 words used at least once and up to 5 two-word phrases used at least twice.
  const auto topics = frequentTopics(plain, 10, 5);
  AnswerBuilder answer("Trending this week");
  if (topics.words.empty()) return std::move(answer.note("Nothing has been discussed this week yet.")).finish();
  answer.note("From " + counted(static_cast<std::int64_t>(plain.size()), "message", "messages") +
              " of the last 7 days, common words left out.");
  answer.line("Words: " + topicList(topics.words));
  if (!topics.phrases.empty()) answer.line("Phrases: " + topicList(topics.phrases));
  return std::move(answer).finish();
}

Answer channelStatistics(db::Connection& conn, const AnswerContext& context) {
  auto channels = store::readableChannelActivity(conn, context.scope, context.now - kAnswerWeekMs);
  // Direct messages are removed before sorting, so the empty case also covers a member who has
  // only direct messages.
  channels.erase(std::remove_if(channels.begin(), channels.end(), [](const auto& c) { return c.isDm; }), channels.end());
  // Ranks by messages plus replies over the last week; ties keep the store's order.
  std::stable_sort(channels.begin(), channels.end(), [](const store::ChannelActivity& a, const store::ChannelActivity& b) {
    return a.messages + a.replies > b.messages + b.replies;
  });
  AnswerBuilder answer("Channel activity this week");
  if (channels.empty()) return std::move(answer.note("You are in no channels yet.")).finish();
  answer.note("Messages and thread replies of the last 7 days, busiest first.");
  for (std::size_t i = 0; i < channels.size() && i < kTeamMaxChannels; ++i) {
    const auto& channel = channels[i];
    answer.linked(conversationLabel(channel.name, false) + ": " + counted(channel.messages, "message", "messages") +
                      ", " + counted(channel.replies, "reply", "replies") + ", " +
                      counted(channel.members, "member", "members") + (channel.isPublic ? "" : " (private)"),
                  "Open", context.links.conversation(channel.channelId));
  }
  return std::move(answer).finish();
}

}  // namespace corvane::assistant::parts
