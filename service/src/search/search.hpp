#pragma once

// Full-text search over what a member may read in one workspace: messages,
// thread replies, posts and the names of shared files. The index itself is
// kept by the database (see store/search.hpp); this is the one entry point
// for the HTTP routes and for anything else that searches on a member's
// behalf.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.hpp"

namespace corvane::search {

inline constexpr int kDefaultSearchLimit = 20;
inline constexpr int kMaxSearchLimit = 50;

struct SearchHit {
  std::string kind;  // "message", "thread_reply", "post" or "file"
  std::string id;    // of the message, reply, post or file itself
  std::optional<std::string> messageId;  // the message; a reply's parent; a file's message
  std::optional<std::string> threadId;   // thread replies: the reply
  std::optional<std::string> postId;
  std::optional<std::string> fileId;
  std::optional<std::string> channelId;  // none for posts
  std::optional<std::string> channelName;
  bool isDm = false;
  std::optional<std::string> authorId;
  std::string authorName;  // a member's full name, a bot's name, or empty
  std::int64_t createdAt = 0;  // ms since the epoch
  std::optional<std::string> title;  // posts: the title; files: the name
  // Plain text around the best match (never HTML), and the matched spans in
  // it as [start, end) offsets in UTF-16 code units, as a browser counts.
  std::string snippet;
  std::vector<std::pair<int, int>> ranges;
};

struct SearchPage {
  std::vector<SearchHit> hits;
  std::optional<std::string> nextCursor;  // opaque; none on the last page
};

struct SearchRequest {
  std::string query;                     // as the member typed it
  std::optional<std::string> channelId;  // only this channel (and its threads and files)
  int limit = kDefaultSearchLimit;       // clamped to 1..kMaxSearchLimit
  std::string cursor;                    // from an earlier page; empty for the first
};

class BadCursor : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What `userId`, working in `orgId`, may read now and matches `request`:
// public channels of the workspace, private channels and direct conversations
// they belong to, and the workspace's posts. Ranked by relevance, the most
// recent first among equals; a query of filters only lists the newest first.
// Nothing for someone who is not a member of the workspace. Throws BadCursor
// for a cursor this function did not make. Run with the connection held.
SearchPage searchWorkspace(db::Connection& conn, const std::string& userId, const std::string& orgId,
                           const SearchRequest& request);

// Shorthand for the first page of a plain query.
inline SearchPage searchWorkspace(db::Connection& conn, const std::string& userId, const std::string& orgId,
                                  std::string_view query, int limit) {
  return searchWorkspace(conn, userId, orgId, SearchRequest{std::string(query), std::nullopt, limit, {}});
}

// A hit as the service answers it (camel-case fields, absent ids as null).
nlohmann::json hitJson(const SearchHit& hit);
nlohmann::json pageJson(const SearchPage& page);

}  // namespace corvane::search
