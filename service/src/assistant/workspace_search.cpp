/*
 * Turns a free-text question into found chat messages by asking the workspace search for the
 * largest page it allows and filtering that page down to at most `limit` results.
 */
#include "assistant/workspace_search.hpp"

#include "search/search.hpp"

namespace corvane::assistant {

std::vector<FoundMessage> searchWorkspaceMessages(db::Connection& conn, const store::AssistantScope& scope,
                                                  const std::string& query, int limit) {
  // Asked for more than shown: hits in assistant conversations, posts and
  // files of task cards are passed over.
  const auto page = search::searchWorkspace(conn, scope.userId, scope.orgId, query, search::kMaxSearchLimit);
  std::vector<FoundMessage> found;
  for (const auto& hit : page.hits) {
    // A limit of zero or less returns an empty list without looking at any hit.
    if (static_cast<int>(found.size()) >= limit) break;
    if (!hit.channelId || !hit.messageId || (hit.kind != "message" && hit.kind != "thread_reply")) continue;
    // Channels for which assistantConversationOwner returns a value are assistant conversations,
    // so their hits are passed over.
    if (store::assistantConversationOwner(conn, *hit.channelId)) continue;
    // Direct messages get a fixed label; other hits get "#" plus the channel name, or a bare "#"
    // when the name is missing.
    const auto where = hit.isDm ? std::string("A direct message") : "#" + hit.channelName.value_or("");
    found.push_back({*hit.channelId, where, *hit.messageId,
                     hit.authorName.empty() ? "Someone" : hit.authorName, hit.snippet, hit.createdAt});
  }
  return found;
}

}  // namespace corvane::assistant
