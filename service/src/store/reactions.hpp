#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "db/database.hpp"

namespace corvane::store {

// A reaction target (a message or a thread reply) reacted to in a channel.
struct ReactionKey {
  std::string channelId;
  std::string targetId;
  std::string userId;
  std::string emoji;
};

// Idempotent per user and emoji: each returns whether anything changed.
bool addReaction(db::Connection& conn, const ReactionKey& key, std::int64_t nowMs);
bool removeReaction(db::Connection& conn, const ReactionKey& key);

// [{emoji, count, userIds}] of one target, emojis in the order of their first
// reaction, users in the order they reacted.
nlohmann::json reactionsOf(db::Connection& conn, const std::string& targetId);

// The same lists for every message of a channel whose seq lies in [fromSeq,
// toSeq]; targets without reactions are absent.
std::map<std::string, nlohmann::json> reactionsForSeqRange(db::Connection& conn,
                                                           const std::string& channelId,
                                                           std::int64_t fromSeq, std::int64_t toSeq);

// Reaction lists of the given thread replies (absent when none).
std::map<std::string, nlohmann::json> reactionsForReplies(db::Connection& conn,
                                                          const std::string& parentMessageId);

}  // namespace corvane::store
