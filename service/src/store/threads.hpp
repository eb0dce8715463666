#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

struct ReplyRow {
  std::string id;
  std::string channelId;
  std::string parentMessageId;
  std::optional<std::string> userId;
  bool deleted = false;
};

std::optional<ReplyRow> findReply(db::Connection& conn, const std::string& channelId,
                                  const std::string& replyId);

// Whether `messageId` is a message of the channel that has not been deleted.
bool isLiveMessage(db::Connection& conn, const std::string& channelId, const std::string& messageId);

struct NewReply {
  std::string channelId;
  std::string parentMessageId;
  std::string userId;
  std::string text;
  std::int64_t createdAt = 0;
};

// Stores the reply and returns its id.
std::string insertReply(db::Connection& conn, const NewReply& reply);
void editReply(db::Connection& conn, const std::string& replyId, const std::string& text,
               std::int64_t nowMs);
void deleteReply(db::Connection& conn, const std::string& replyId, std::int64_t nowMs);

// The wire form of one reply (author summary, reactions).
nlohmann::json replyJson(db::Connection& conn, const std::string& replyId);
// Live replies of a message, oldest first.
nlohmann::json repliesOf(db::Connection& conn, const std::string& parentMessageId);

struct ThreadSummary {
  std::int64_t count = 0;
  std::vector<std::string> participantIds;  // in the order of their first reply
};

// Summaries of the threads under the channel's messages with seq in [fromSeq,
// toSeq]; messages without live replies are absent.
std::map<std::string, ThreadSummary> threadSummaries(db::Connection& conn, const std::string& channelId,
                                                     std::int64_t fromSeq, std::int64_t toSeq);

}  // namespace corvane::store
