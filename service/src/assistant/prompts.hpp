#pragma once

#include <string_view>

namespace corvane::assistant {

// The ready-made prompts of the interface's assistant panel; anything else is
// answered with search results.
enum class AssistantPrompt {
  TodaySummary,
  UnreadSummary,
  Mentions,
  ActiveMembers,
  TrendingTopics,
  ChannelStatistics,
  Decisions,
  SharedLinks,
  RecentFiles,
  Search,
};

// Which prompt a posted message asks (its HTML as the composer sends it): the
// prompt's text or its label, in any letter case, with or without closing
// punctuation.
AssistantPrompt recognisePrompt(std::string_view messageHtml);

}  // namespace corvane::assistant
