/*
 * Reads and writes a workspace's posts and their flat comment lists, turning rows into the JSON
 * wire records the header describes. The post and comment readers share fixed SELECT prefixes,
 * kPostColumns and kCommentColumns, to which each caller appends its own WHERE and ORDER BY;
 * postFromRow and commentFromRow then read the columns by position. Each post record also runs its
 * own query for recent commenters, so listing posts costs one extra query per post. Edits push
 * updated_at forward so edited records are told apart, and deleting a post removes its comments
 * first.
 */
#include "store/posts.hpp"

#include <algorithm>

#include "util/ids.hpp"
#include "store/json_columns.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// Column positions 0 to 8 are what postFromRow reads, so the two must change together. The LEFT
// JOIN keeps posts whose author row is gone, with null names. The trailing space lets callers
// append a WHERE clause directly.
constexpr const char* kPostColumns =
    "SELECT p.id, p.title, p.content, p.author_id, u.first_name, u.last_name, p.created_at, "
    "p.updated_at, (SELECT COUNT(*) FROM post_comments c WHERE c.post_id = p.id) "
    "FROM posts p LEFT JOIN users u ON u.id = p.author_id ";

// The latest three distinct people who commented, most recent first.
json recentCommenters(db::Connection& conn, const std::string& postId) {
  // Grouping by author gives one row per commenter, carrying their latest comment time. MAX(rowid)
  // breaks ties between commenters whose latest comments share a millisecond. The inner JOIN drops
  // commenters with no users row. Example: A at 5, B at 7, A at 9 gives A, then B.
  auto st = conn.prepare(R"sql(
    SELECT c.author_id, u.first_name, u.last_name, MAX(c.created_at) AS last_at, MAX(c.rowid) AS last_row
    FROM post_comments c JOIN users u ON u.id = c.author_id
    WHERE c.post_id = ?
    GROUP BY c.author_id
    ORDER BY last_at DESC, last_row DESC
    LIMIT 3
  )sql");
  st.bindAll(postId);
  json out = json::array();
  while (st.step()) {
    out.push_back({{"id", st.text(0)}, {"first_name", st.text(1)}, {"last_name", st.text(2)}});
  }
  return out;
}

// The id is kept in a local because it is both returned and used to look up the post's recent
// commenters.
json postFromRow(db::Connection& conn, const db::Statement& st) {
  std::string id = st.text(0);
  return json{
      {"id", id},
      {"title", st.text(1)},
      {"content", st.text(2)},
      {"author_id", textOrNull(st, 3)},
      {"author_first_name", textOrNull(st, 4)},
      {"author_last_name", textOrNull(st, 5)},
      {"created_at", util::isoFromMillis(st.integer(6))},
      {"updated_at", util::isoFromMillis(st.integer(7))},
      {"comment_count", st.integer(8)},
      {"recent_commenters", recentCommenters(conn, id)},
  };
}

// Column positions 0 to 7 are what commentFromRow reads; as with posts, the LEFT JOIN keeps
// comments whose author is gone.
constexpr const char* kCommentColumns =
    "SELECT c.id, c.post_id, c.content, c.author_id, u.first_name, u.last_name, c.created_at, "
    "c.updated_at FROM post_comments c LEFT JOIN users u ON u.id = c.author_id ";

json commentFromRow(const db::Statement& st) {
  return json{
      {"id", st.text(0)},
      {"post_id", st.text(1)},
      {"content", st.text(2)},
      {"author_id", textOrNull(st, 3)},
      {"author_first_name", textOrNull(st, 4)},
      {"author_last_name", textOrNull(st, 5)},
      {"created_at", util::isoFromMillis(st.integer(6))},
      {"updated_at", util::isoFromMillis(st.integer(7))},
  };
}

}  // namespace

// rowid DESC breaks ties between posts created in the same millisecond, putting the later insert
// first.
json postsOf(db::Connection& conn, const std::string& orgId) {
  auto st = conn.prepare(std::string(kPostColumns) +
                         "WHERE p.org_id = ? ORDER BY p.created_at DESC, p.rowid DESC");
  st.bindAll(orgId);
  json out = json::array();
  while (st.step()) out.push_back(postFromRow(conn, st));
  return out;
}

// Matching on org_id as well means a post of another workspace gives nullopt, the same as an
// unknown id.
std::optional<json> findPost(db::Connection& conn, const std::string& orgId, const std::string& postId) {
  auto st = conn.prepare(std::string(kPostColumns) + "WHERE p.id = ? AND p.org_id = ?");
  st.bindAll(postId, orgId);
  if (!st.step()) return std::nullopt;
  return postFromRow(conn, st);
}

std::optional<std::string> postAuthor(db::Connection& conn, const std::string& orgId,
                                      const std::string& postId) {
  // COALESCE turns a missing author into an empty string, so nullopt means only that the post is
  // not in this workspace.
  auto st = conn.prepare("SELECT COALESCE(author_id, '') FROM posts WHERE id = ? AND org_id = ?");
  st.bindAll(postId, orgId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

// created_at and updated_at are both set to createdAt, so a post that was never edited has equal
// time strings.
std::string insertPost(db::Connection& conn, const NewPost& post) {
  std::string id = util::newId();
  conn.prepare(
          "INSERT INTO posts (id, org_id, author_id, title, content, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll(id, post.orgId, post.authorId, post.title, post.content, post.createdAt, post.createdAt)
      .run();
  return id;
}

// An edit always moves updated_at past created_at, even within the same
// millisecond: the interface tells edited posts by the two strings differing.
void updatePost(db::Connection& conn, const std::string& postId, const std::string& title,
                const std::string& content, std::int64_t nowMs) {
  // Example: created_at 1000, updated_at 1000, nowMs 1000 gives 1001, and a second edit in the
  // same millisecond gives 1002. The result also moves forward when nowMs lies behind the stored
  // times.
  conn.prepare(
          "UPDATE posts SET title = ?, content = ?, updated_at = MAX(?, created_at + 1, updated_at + 1) "
          "WHERE id = ?")
      .bindAll(title, content, nowMs, postId)
      .run();
}

void deletePost(db::Connection& conn, const std::string& postId) {
  // Comments are deleted before the post so that no comment row is left pointing at a post that no
  // longer exists.
  conn.prepare("DELETE FROM post_comments WHERE post_id = ?").bindAll(postId).run();
  conn.prepare("DELETE FROM posts WHERE id = ?").bindAll(postId).run();
}

// Only the post id is filtered here; the post's workspace is not checked.
json postCommentsOf(db::Connection& conn, const std::string& postId) {
  auto st = conn.prepare(std::string(kCommentColumns) +
                         "WHERE c.post_id = ? ORDER BY c.created_at DESC, c.rowid DESC");
  st.bindAll(postId);
  json out = json::array();
  while (st.step()) out.push_back(commentFromRow(st));
  return out;
}

std::optional<CommentRef> findPostComment(db::Connection& conn, const std::string& orgId,
                                      const std::string& commentId) {
  // The join to posts lets the workspace check go through the comment's parent post.
  auto st = conn.prepare(
      "SELECT c.id, c.post_id, COALESCE(c.author_id, '') FROM post_comments c "
      "JOIN posts p ON p.id = c.post_id WHERE c.id = ? AND p.org_id = ?");
  st.bindAll(commentId, orgId);
  if (!st.step()) return std::nullopt;
  return CommentRef{st.text(0), st.text(1), st.text(2)};
}

// Returns JSON null, not an empty optional, when no comment has that id.
json postCommentJson(db::Connection& conn, const std::string& commentId) {
  auto st = conn.prepare(std::string(kCommentColumns) + "WHERE c.id = ?");
  st.bindAll(commentId);
  if (!st.step()) return nullptr;
  return commentFromRow(st);
}

std::string insertPostComment(db::Connection& conn, const std::string& postId, const std::string& authorId,
                          const std::string& content, std::int64_t createdAt) {
  std::string id = util::newId();
  // As with posts, an unedited comment has equal created_at and updated_at.
  conn.prepare(
          "INSERT INTO post_comments (id, post_id, author_id, content, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(id, postId, authorId, content, createdAt, createdAt)
      .run();
  return id;
}

void updatePostComment(db::Connection& conn, const std::string& commentId, const std::string& content,
                   std::int64_t nowMs) {
  // The same forward-only updated_at rule as updatePost, so edited comments are told apart in the
  // same way.
  conn.prepare(
          "UPDATE post_comments SET content = ?, updated_at = MAX(?, created_at + 1, updated_at + 1) "
          "WHERE id = ?")
      .bindAll(content, nowMs, commentId)
      .run();
}

void deletePostComment(db::Connection& conn, const std::string& commentId) {
  conn.prepare("DELETE FROM post_comments WHERE id = ?").bindAll(commentId).run();
}

}  // namespace corvane::store
