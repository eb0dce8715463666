#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace corvane::store {

// Posts of a workspace and their flat comment lists. Wire records use the
// service's snake_case names; times are ISO 8601 strings.

// Newest first.
nlohmann::json postsOf(db::Connection& conn, const std::string& orgId);

// The post as a wire record, provided it belongs to `orgId`.
std::optional<nlohmann::json> findPost(db::Connection& conn, const std::string& orgId,
                                       const std::string& postId);

// The author of a post of `orgId` (empty string once the author's account is
// gone), none when the post is not in that workspace.
std::optional<std::string> postAuthor(db::Connection& conn, const std::string& orgId,
                                      const std::string& postId);

struct NewPost {
  std::string orgId;
  std::string authorId;
  std::string title;
  std::string content;
  std::int64_t createdAt = 0;  // ms since the epoch
};

// Returns the new post's id.
std::string insertPost(db::Connection& conn, const NewPost& post);
void updatePost(db::Connection& conn, const std::string& postId, const std::string& title,
                const std::string& content, std::int64_t nowMs);
// The post's comments go with it.
void deletePost(db::Connection& conn, const std::string& postId);

// Newest first.
nlohmann::json postCommentsOf(db::Connection& conn, const std::string& postId);

struct CommentRef {
  std::string id;
  std::string postId;
  std::string authorId;  // empty once the author's account is gone
};

// A comment on a post of `orgId`.
std::optional<CommentRef> findPostComment(db::Connection& conn, const std::string& orgId,
                                      const std::string& commentId);
nlohmann::json postCommentJson(db::Connection& conn, const std::string& commentId);

std::string insertPostComment(db::Connection& conn, const std::string& postId,
                          const std::string& authorId, const std::string& content,
                          std::int64_t createdAt);
void updatePostComment(db::Connection& conn, const std::string& commentId, const std::string& content,
                   std::int64_t nowMs);
void deletePostComment(db::Connection& conn, const std::string& commentId);

}  // namespace corvane::store
