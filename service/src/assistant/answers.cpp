/*
 * Routes a posted assistant message to one answer builder. recognisePrompt matches the message
 * against the fixed quick prompts, and the switch hands each match to its parts:: function with
 * the shared connection and context. Anything unmatched falls through to a search over the
 * message's trimmed plain text.
 */
#include "assistant/answers.hpp"

#include "assistant/answer_parts.hpp"
#include "assistant/prompts.hpp"
#include "chat_api/activity.hpp"
#include "util/text.hpp"

namespace corvane::assistant {

namespace parts {

// Pairs a count with the singular or plural word: counted(1, "reply", "replies") gives "1 reply",
// while counts of 0 or 3 give "0 replies" and "3 replies".
std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace parts

Answer answerFor(db::Connection& conn, const AnswerContext& context, std::string_view messageHtml) {
  switch (recognisePrompt(messageHtml)) {
    case AssistantPrompt::TodaySummary: return parts::todaySummary(conn, context);
    case AssistantPrompt::UnreadSummary: return parts::unreadSummary(conn, context);
    case AssistantPrompt::Mentions: return parts::mentions(conn, context);
    case AssistantPrompt::ActiveMembers: return parts::activeMembers(conn, context);
    case AssistantPrompt::TrendingTopics: return parts::trendingTopics(conn, context);
    case AssistantPrompt::ChannelStatistics: return parts::channelStatistics(conn, context);
    case AssistantPrompt::Decisions: return parts::decisions(conn, context);
    case AssistantPrompt::SharedLinks: return parts::sharedLinks(conn, context);
    case AssistantPrompt::RecentFiles: return parts::recentFiles(conn, context);
    case AssistantPrompt::Search: break;
  }
  return parts::searchResults(conn, context, util::trimmed(chat_api::plainText(messageHtml)));
}

}  // namespace corvane::assistant
