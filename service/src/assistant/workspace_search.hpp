#pragma once

#include "assistant/answers.hpp"

namespace corvane::assistant {

// Free questions answered from the workspace's search index: messages and
// thread replies the member may read, outside any assistant conversation.
std::vector<FoundMessage> searchWorkspaceMessages(db::Connection& conn, const store::AssistantScope& scope,
                                                  const std::string& query, int limit);

}  // namespace corvane::assistant
