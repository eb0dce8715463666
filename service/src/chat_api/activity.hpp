#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"

namespace corvane::chat_api {

// Whether a user has a live socket that says "online" right now.
using OnlineCheck = std::function<bool(const std::string& userId)>;

// A message or thread reply that was just stored.
struct StoredText {
  std::string channelId;
  std::string sourceType;  // "message" or "thread_reply"
  std::string sourceId;    // the message's or reply's id
  std::string messageId;   // the message, or for a reply its thread's parent
  std::optional<std::string> threadId;  // the parent, for a reply
  std::string actorUserId;
  std::string html;
  std::int64_t occurredAt = 0;  // ms
};

// Feed entries for a stored message or thread reply, written in the caller's
// transaction. Each reader other than the author gets at most one entry, of
// the strongest kind that applies: a mention of them, "@channel", "@here"
// (readers online now), a reply in a thread they follow, a keyword of theirs.
void recordTextActivity(db::Connection& conn, const StoredText& text, const OnlineCheck& isOnline);

// A reaction to a message (or, sourceType "thread_reply", to a reply): one
// entry for the author per reactor and emoji, never for one's own.
struct AddedReaction {
  std::string channelId;
  std::string sourceType;
  std::string sourceId;
  std::string messageId;
  std::optional<std::string> threadId;
  std::string actorUserId;
  std::string emoji;
  std::int64_t occurredAt = 0;
};
void recordReactionActivity(db::Connection& conn, const AddedReaction& reaction);

// Pure helpers, exposed for tests.
struct MentionTargets {
  std::vector<std::string> userIds;
  bool channel = false;
  bool here = false;
};
// The `data-id`s of the mention spans (`data-type="mention"`) in message HTML.
MentionTargets mentionTargets(std::string_view html);
// The text without tags, entities decoded, ASCII letters lower-cased.
std::string foldedPlainText(std::string_view html);
// The text as a reader sees it: tags dropped (a block's end or a line break
// parts words), entities decoded, runs of white space one space, trimmed.
std::string plainText(std::string_view html);
// Whether `keyword` (already folded) occurs in `folded` as whole words.
bool matchesKeyword(std::string_view folded, std::string_view keyword);
std::string foldCase(std::string_view text);

}  // namespace corvane::chat_api
