#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/answer_blocks.hpp"
#include "db/database.hpp"
#include "store/assistant.hpp"

namespace corvane::assistant {

// A message found for a free question.
struct FoundMessage {
  std::string channelId;
  std::string where;  // "#general", "Direct message with …"
  std::string messageId;
  std::string authorName;
  std::string snippet;  // plain text
  std::int64_t createdAt = 0;
};

// Finds messages for a free question, as the member may read them.
using MessageSearch = std::function<std::vector<FoundMessage>(db::Connection&, const store::AssistantScope&,
                                                              const std::string& query, int limit)>;

struct AnswerContext {
  store::AssistantScope scope;  // who asked, in which workspace
  std::int64_t now = 0;         // ms
  LinkBase links;
  MessageSearch search;  // none: the built-in word match over recent messages
};

// The assistant's answer to a message posted in the member's assistant
// conversation, built only from what that member may read.
Answer answerFor(db::Connection& conn, const AnswerContext& context, std::string_view messageHtml);

}  // namespace corvane::assistant
