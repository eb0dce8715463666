#pragma once

#include "db/database.hpp"
#include "store/messages.hpp"

namespace corvane::store {

// Adds what hangs off each message of a page: `reactions_agg` ([{emoji,
// count, userIds}] by first reaction), `thread_count` (live replies),
// `thread_participant_ids`, and for polls `blocks` and `poll_data`.
void decorateMessages(db::Connection& conn, const std::string& channelId, MessagePage& page);

struct MessageRow {
  std::string id;
  std::optional<std::string> userId;
  bool deleted = false;
  bool isPoll = false;
};

std::optional<MessageRow> findMessage(db::Connection& conn, const std::string& channelId,
                                      const std::string& messageId);

// The message's wire record as paging returns it; none when it is unknown.
std::optional<nlohmann::json> messageWire(db::Connection& conn, const std::string& channelId,
                                          const std::string& messageId);

void editMessageText(db::Connection& conn, const std::string& messageId, const std::string& text,
                     std::int64_t nowMs);
// Keeps the row (its place in the sequence, and pins and bookmarks that show
// it as deleted); its reactions go with its words.
void softDeleteMessage(db::Connection& conn, const std::string& messageId, std::int64_t nowMs);

}  // namespace corvane::store
