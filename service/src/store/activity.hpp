#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// The channel's workspace and the people who may read it: every member of
// the workspace for a public channel, the channel's members otherwise.
struct ChannelReaders {
  std::string orgId;
  std::vector<std::string> userIds;
};
std::optional<ChannelReaders> channelReaders(db::Connection& conn, const std::string& channelId);

// Author of a message or (sourceType "thread_reply") of a thread reply; none
// when it is unknown or has no human author.
std::optional<std::string> sourceAuthor(db::Connection& conn, const std::string& sourceType,
                                        const std::string& sourceId);

// The parent's author and everyone who replied in its thread before `replyId`.
std::vector<std::string> threadFollowers(db::Connection& conn, const std::string& parentMessageId,
                                         const std::string& replyId);

struct KeywordOwner {
  std::string userId;
  std::string folded;  // lower-cased keyword
};
// Every keyword that members of `orgId` set there.
std::vector<KeywordOwner> keywordsIn(db::Connection& conn, const std::string& orgId);

struct NewActivity {
  std::string orgId;
  std::string userId;  // who it is for
  std::string kind;
  std::string sourceType;
  std::string sourceId;
  std::string channelId;
  std::optional<std::string> messageId;
  std::optional<std::string> threadId;
  std::string actorUserId;
  std::optional<std::string> emoji;
  std::int64_t occurredAt = 0;  // ms
  std::string dedupeKey;        // one entry per person and key
};
// False when the person already has an entry under that key.
bool insertActivity(db::Connection& conn, const NewActivity& entry);

// Position in the feed: newest first, `n` breaking ties.
struct ActivityCursor {
  std::int64_t occurredAt = 0;
  std::int64_t n = 0;
};

struct ActivityPage {
  nlohmann::json entries = nlohmann::json::array();
  std::optional<ActivityCursor> next;  // set when more entries follow
};

// The reader's entries in `orgId` from channels they may still read, newest
// first, older than `before` when given. `mentionsOnly` keeps the three
// mention kinds.
ActivityPage activityPage(db::Connection& conn, const std::string& orgId, const std::string& userId,
                          const std::optional<ActivityCursor>& before, int limit, bool mentionsOnly);

// Marks the reader's own entries among `ids` read; returns how many changed.
std::int64_t markActivityRead(db::Connection& conn, const std::string& orgId, const std::string& userId,
                              const std::vector<std::string>& ids, std::int64_t nowMs);

// Notification keywords of one member in one workspace.
nlohmann::json keywordsOf(db::Connection& conn, const std::string& orgId, const std::string& userId);
std::int64_t keywordCount(db::Connection& conn, const std::string& orgId, const std::string& userId);
bool hasKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                const std::string& folded);
nlohmann::json insertKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                             const std::string& keyword, const std::string& folded, std::int64_t nowMs);
// False when the keyword is not the member's.
bool deleteKeyword(db::Connection& conn, const std::string& orgId, const std::string& userId,
                   const std::string& keywordId);

}  // namespace corvane::store
