#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

// The assistant conversation of each member, and what the assistant reads to
// answer there. Every reader below returns only what `userId` may read in
// `orgId` now, and never the assistant conversations themselves.
namespace corvane::store {

// The member's own assistant conversation in the workspace (a private channel
// named "assistant" whose only member they are), made when missing.
std::string ensureAssistantConversation(db::Connection& conn, const std::string& orgId,
                                        const std::string& userId, std::int64_t now);

// Whose assistant conversation the channel is, if it is one.
std::optional<std::string> assistantConversationOwner(db::Connection& conn, const std::string& channelId);

struct AssistantScope {
  std::string orgId;
  std::string userId;
};

struct ReadableText {
  std::string id;         // the message, or the reply
  std::string messageId;  // the message, or the reply's thread parent
  bool isReply = false;
  std::string channelId;
  std::string channelName;
  bool isDm = false;
  std::optional<std::string> authorId;  // none for apps
  std::string authorName;               // the person's full name, or the app's name
  std::string html;
  std::int64_t createdAt = 0;
  std::int64_t reactions = 0;  // messages only
  std::int64_t replies = 0;    // messages only
};

// Live (not deleted) messages and thread replies written at or after
// `sinceMs`, oldest first, at most `limit` of each kind.
std::vector<ReadableText> readableTextsSince(db::Connection& conn, const AssistantScope& scope,
                                             std::int64_t sinceMs, int limit = 5000);

struct ChannelActivity {
  std::string channelId;
  std::string name;
  bool isDm = false;
  bool isPublic = false;
  std::int64_t members = 0;
  std::int64_t messages = 0;  // since the given time
  std::int64_t replies = 0;   // since the given time
};

// Every readable conversation with its member count and its messages and
// replies since `sinceMs`.
std::vector<ChannelActivity> readableChannelActivity(db::Connection& conn, const AssistantScope& scope,
                                                     std::int64_t sinceMs);

struct UnreadConversation {
  std::string channelId;
  std::string name;
  bool isDm = false;
  std::int64_t unread = 0;
  std::optional<std::string> latestMessageId;
  std::string latestHtml;
  std::string latestAuthor;
};

// Conversations with messages the member has not read, most unread first.
std::vector<UnreadConversation> unreadConversations(db::Connection& conn, const AssistantScope& scope);

struct SharedFile {
  std::string name;
  std::int64_t size = 0;
  std::string messageId;
  std::string channelId;
  std::string channelName;
  bool isDm = false;
  std::string uploaderName;
  std::int64_t createdAt = 0;
};

// Files of live readable messages since `sinceMs`, newest first.
std::vector<SharedFile> readableFilesSince(db::Connection& conn, const AssistantScope& scope,
                                           std::int64_t sinceMs, int limit);

}  // namespace corvane::store
