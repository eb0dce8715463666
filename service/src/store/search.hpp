#pragma once

// Reads of the full-text index (search_entries and its FTS5 table
// search_text). The index is written only by the triggers of its migration.

#include <cstdint>
#include <map>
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

// What the full-text index is asked, built by our own code from quoted terms
// and scope tokens (see search/scope_match.hpp); never the member's text.
struct SearchMatch {
  std::string expression;  // empty: filters only, nothing the index can narrow
  // How many phrases, numbered first in `expression`, stand for each typed
  // term ("1 1 3"), as corvane_relevance reads it.
  std::string termGroups;
};

// Entries of the scope matching `match`, newest first by id (ids follow time).
std::vector<SearchEntry> newestSearchEntries(db::Connection& conn, const SearchMatch& match,
                                             const SearchScope& scope, int limit, std::int64_t offset);
// Entries of the scope matching `match`: the newest `window` of them best
// first by corvane_relevance (newest first among equals), then the older ones
// newest first. With no more than `window` matches that is the plain ranking.
std::vector<SearchEntry> rankedSearchEntries(db::Connection& conn, const SearchMatch& match, const SearchScope& scope,
                                             int window, int limit, std::int64_t offset);
// Words of the index (as its tokenizer folds them) starting with `prefix`, at
// most `limit` of them in order.
std::vector<std::string> indexWordsStartingWith(db::Connection& conn, const std::string& prefix, int limit);
// The best passage of each of `rows` for the terms expression `terms`, with
// each match between \x01 and \x02; rows that do not match are left out.
// `onePass`: one walk over the rows between the first and the last asked for
// (when the expression holds a prefix FTS5 would gather anew for each row);
// otherwise one lookup per row.
std::map<std::int64_t, std::string> markedSearchSnippets(db::Connection& conn, const std::string& terms,
                                                         const std::vector<std::int64_t>& rows, bool onePass);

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
