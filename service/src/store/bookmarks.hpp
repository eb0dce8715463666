#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// Ids of the messages `userId` bookmarked in the channel.
std::vector<std::string> bookmarkedMessageIds(db::Connection& conn, const std::string& userId,
                                              const std::string& channelId);

// The user's bookmarks in channels of `orgId` they may still read, newest
// first: {bookmark_id, channel_id, channel_name, message_id, message_text,
// message_deleted, created_at (ms)}.
nlohmann::json userBookmarks(db::Connection& conn, const std::string& orgId, const std::string& userId);

// Bookmarking twice keeps the first bookmark; returns its id either way.
std::string addBookmark(db::Connection& conn, const std::string& userId, const std::string& channelId,
                        const std::string& messageId, std::int64_t nowMs);

// Only the owner's own bookmark is removed; whether one was.
bool deleteBookmark(db::Connection& conn, const std::string& userId, const std::string& bookmarkId);

}  // namespace corvane::store
