/*
 * Recognises the assistant's quick prompts. The message HTML is reduced to trimmed, case-folded
 * plain text, curly apostrophes are made straight, and closing question marks, periods,
 * exclamation marks and spaces are removed. The result is compared exactly with each known
 * prompt's full text and its short label, and no match means a free search.
 */
#include "assistant/prompts.hpp"

#include <array>
#include <string>

#include "chat_api/activity.hpp"
#include "util/text.hpp"

namespace corvane::assistant {

namespace {

struct KnownPrompt {
  AssistantPrompt kind;
  const char* label;
  const char* text;
};

// Both strings are compared against folded text, so they must stay lowercase with straight
// apostrophes to ever match.
constexpr std::array kKnownPrompts{
    KnownPrompt{AssistantPrompt::TodaySummary, "today's messages", "summarize today's messages across all channels"},
    KnownPrompt{AssistantPrompt::UnreadSummary, "unread messages", "summarize my unread messages across all channels"},
    KnownPrompt{AssistantPrompt::Mentions, "my mentions", "show me all my mentions from the last 24 hours"},
    KnownPrompt{AssistantPrompt::ActiveMembers, "who's active", "who has been most active in the workspace today"},
    KnownPrompt{AssistantPrompt::TrendingTopics, "trending topics", "what topics are being discussed most this week"},
    KnownPrompt{AssistantPrompt::ChannelStatistics, "channel statistics", "show me activity statistics for all channels"},
    KnownPrompt{AssistantPrompt::Decisions, "recent decisions", "find any decisions made in discussions this week"},
    KnownPrompt{AssistantPrompt::SharedLinks, "shared links", "show me all links shared in the last 7 days"},
    KnownPrompt{AssistantPrompt::RecentFiles, "recent files", "list files shared across channels this week"},
};

std::string promptKey(std::string_view html) {
  auto text = chat_api::foldCase(util::trimmed(chat_api::plainText(html)));
  // Typed apostrophes are often curly.
  for (auto at = text.find("\xE2\x80\x99"); at != std::string::npos; at = text.find("\xE2\x80\x99", at)) {
    // The search resumes at the replaced position, which now holds a one-byte apostrophe, so
    // consecutive curly marks are all replaced.
    text.replace(at, 3, "'");
  }
  // For example, "Who's active?!" becomes "who's active", which matches a label.
  while (!text.empty() && (text.back() == '?' || text.back() == '.' || text.back() == '!' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

AssistantPrompt recognisePrompt(std::string_view messageHtml) {
  const auto key = promptKey(messageHtml);
  for (const auto& prompt : kKnownPrompts) {
    // The first matching entry wins.
    if (key == prompt.text || key == prompt.label) return prompt.kind;
  }
  return AssistantPrompt::Search;
}

}  // namespace corvane::assistant
