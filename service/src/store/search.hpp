#pragma once

// Reads of the full-text index (search_entries and its FTS5 table
// search_text). The index is written only by the triggers of its migration.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace corvane::store {

// Where a search may look and what it keeps.
struct SearchScope {
  std::string orgId;
  std::vector<std::string> channelIds;  // channels whose messages, replies and files count
  bool includePosts = false;
  std::optional<std::vector<std::string>> authorIds;  // only these authors when set
  bool hasLink = false;
  bool hasFile = false;
  std::optional<std::int64_t> beforeMs;
  std::optional<std::int64_t> afterMs;
};

struct SearchEntry {
  std::int64_t row = 0;
  std::string kind;
  std::string sourceId;
  std::optional<std::string> channelId;
  std::optional<std::string> messageId;
  std::optional<std::string> authorId;
  std::int64_t createdAt = 0;
  std::string title;
  std::string body;
};

// Entries matching the FTS5 expression `match` (built by our own code from
// quoted terms), best first by bm25, newest first among equals.
std::vector<SearchEntry> rankedSearchEntries(db::Connection& conn, const std::string& match,
                                             const SearchScope& scope, int limit, std::int64_t offset);
// Entries of the scope newest first, for searches made of filters only.
std::vector<SearchEntry> newestSearchEntries(db::Connection& conn, const SearchScope& scope, int limit,
                                             std::int64_t offset);
// The best passage of one entry with each match between \x01 and \x02.
std::string markedSearchSnippet(db::Connection& conn, const std::string& match, std::int64_t row);

// Channels of `orgId` that `userId` may read now (the rule of channel_access).
std::vector<std::string> readableChannelIdsOf(db::Connection& conn, const std::string& orgId,
                                              const std::string& userId);
// Members of `orgId` whose e-mail, its part before '@', first name, last name
// or full name is `folded` (ASCII lower-case).
std::vector<std::string> membersCalled(db::Connection& conn, const std::string& orgId, const std::string& folded);
// Channels (not direct conversations) of `orgId` named `folded` in any letter case.
std::vector<std::string> channelsCalled(db::Connection& conn, const std::string& orgId, const std::string& folded);

struct ChannelLabel {
  std::string name;
  bool isDm = false;
};
std::optional<ChannelLabel> channelLabel(db::Connection& conn, const std::string& channelId);
// "First Last" of a user, trimmed; none for an unknown id.
std::optional<std::string> userFullName(db::Connection& conn, const std::string& userId);
// The name a bot message speaks under, if the message is a bot's.
std::optional<std::string> botNameOf(db::Connection& conn, const std::string& messageId);

}  // namespace corvane::store
