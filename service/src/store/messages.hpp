#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// One page of a channel's messages as wire records, oldest first.
struct MessagePage {
  nlohmann::json messages = nlohmann::json::array();
  // More messages lie beyond the page in the direction it was read.
  bool hasMore = false;
  std::optional<std::int64_t> oldestSeq;
  std::optional<std::int64_t> newestSeq;
};

// Highest sequence number of the channel, none while it has no messages.
// Deleted messages keep their number. The one source of "latest": events that
// need a number for an empty channel send 0.
std::optional<std::int64_t> latestSeq(db::Connection& conn, const std::string& channelId);

// Messages with seq < `beforeSeq` (the newest `limit` of them).
MessagePage messagesBefore(db::Connection& conn, const std::string& channelId,
                           std::int64_t beforeSeq, int limit);
// Messages with seq > `afterSeq` (the oldest `limit` of them).
MessagePage messagesAfter(db::Connection& conn, const std::string& channelId,
                          std::int64_t afterSeq, int limit);

std::optional<std::int64_t> seqOfMessage(db::Connection& conn, const std::string& channelId,
                                         const std::string& messageId);

struct NewMessage {
  std::string channelId;
  std::optional<std::string> userId;  // none for messages without a human author
  std::string text;
  std::vector<std::string> attachmentIds;  // files already uploaded, in display order
  std::int64_t createdAt = 0;              // ms since the epoch
  // Apps and bots speak under their own name and picture, usually without a
  // user; the texts are stored as given (the interface sanitises on display).
  bool isBot = false;
  std::optional<std::string> botName;
  std::optional<std::string> botAvatarUrl;
  std::optional<nlohmann::json> blocks;  // a list of structured blocks (cards)
};

// Of `fileIds`, those that `userId` may not attach in `orgId`: unknown files,
// files of another uploader or workspace, files some message already holds, and
// files uploaded for a task card.
std::vector<std::string> unattachableFiles(db::Connection& conn, const std::string& orgId,
                                           const std::string& userId,
                                           const std::vector<std::string>& fileIds);

// Stores the message under the channel's next sequence number and hands the
// named files to it. Must run inside a transaction so the number and the
// attachments land together. Returns the wire record.
nlohmann::json insertMessage(db::Connection& conn, const NewMessage& message);

}  // namespace corvane::store
