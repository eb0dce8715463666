/*
 * Posts and their comments inside one workspace. Every handler first resolves the caller and the
 * workspace bound to their token through scopeOf. Lookups pass that workspace id, so a record of
 * another workspace reads as missing. Edits and deletions also require the caller to be the
 * author. Bodies are checked by postFields and commentContent, whose first failure becomes a 400.
 */
#include <string_view>

#include "auth/bearer.hpp"
#include "http/json_input.hpp"
#include "main_api/routes.hpp"
#include "store/posts.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

// Counted in code points through util::utf8Length.
constexpr std::size_t kMaxTitleChars = 200;
// Counted in bytes: 200 * 1024 = 204800.
constexpr std::size_t kMaxContentBytes = 200 * 1024;
// Counted in code points, like the title.
constexpr std::size_t kMaxCommentChars = 4000;

bool isBlank(std::string_view text) {
  // An empty string is blank too, so a missing field fails the "required" check.
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

struct PostFields {
  std::string title;
  std::string content;
};

PostFields postFields(RequestContext& ctx) {
  const auto& body = ctx.jsonBody();
  // A missing or non-string-free field becomes "" here and is then refused as blank.
  PostFields f{http::optionalString(body, "title").value_or(""),
               http::optionalString(body, "content").value_or("")};
  if (isBlank(f.title)) throw HttpError(400, "Title is required");
  if (util::utf8Length(f.title) > kMaxTitleChars) {
    throw HttpError(400, "Title is too long (at most " + std::to_string(kMaxTitleChars) + " characters)");
  }
  if (isBlank(f.content)) throw HttpError(400, "Content is required");
  if (f.content.size() > kMaxContentBytes) throw HttpError(400, "Content is too long (at most 200 KB)");
  return f;
}

std::string commentContent(RequestContext& ctx) {
  auto content = http::optionalString(ctx.jsonBody(), "content").value_or("");
  if (isBlank(content)) throw HttpError(400, "Comment is required");
  if (util::utf8Length(content) > kMaxCommentChars) {
    throw HttpError(400, "Comment is too long (at most " + std::to_string(kMaxCommentChars) + " characters)");
  }
  return content;
}

// The caller together with the workspace id taken from their token.
struct Scope {
  auth::Caller caller;
  std::string orgId;
};

// Posts are the workspace's: every route works inside the token's workspace,
// and a post of another one is answered like a missing one.
Scope scopeOf(RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  return {std::move(caller), std::move(orgId)};
}

void requireAuthor(const std::optional<std::string>& author, const std::string& userId, const char* what) {
  // Compares the stored author id with the caller; any mismatch answers 403.
  if (*author != userId) throw HttpError(403, std::string("Only the author can change this ") + what);
}

Response listPosts(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  return Response::json(200, {{"posts", store::postsOf(*conn, scope.orgId)}});
}

Response createPost(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  // The body is validated before the database lock is taken.
  auto fields = postFields(ctx);
  auto conn = s.db.lock();
  auto id = store::insertPost(*conn, {scope.orgId, scope.caller.userId, fields.title, fields.content,
                                      util::nowMillis()});
  // The stored row is read back, so the 201 answer carries the post as the store keeps it.
  return Response::json(201, {{"post", *store::findPost(*conn, scope.orgId, id)}});
}

Response getPost(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  // findPost is scoped by workspace, so a post id from another workspace answers 404.
  auto post = store::findPost(*conn, scope.orgId, ctx.param("postId"));
  if (!post) throw HttpError(404, "Post not found");
  return Response::json(200, {{"post", *post}});
}

Response updatePost(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  const auto& postId = ctx.param("postId");
  auto conn = s.db.lock();
  // postAuthor doubles as the existence check inside the caller's workspace.
  auto author = store::postAuthor(*conn, scope.orgId, postId);
  if (!author) throw HttpError(404, "Post not found");
  requireAuthor(author, scope.caller.userId, "post");
  // The body is read only after the author check, so a non-author gets 403 even with an invalid
  // body.
  auto fields = postFields(ctx);
  // The update itself is not scoped by workspace; the postAuthor check above, under the same lock,
  // is what confines it.
  store::updatePost(*conn, postId, fields.title, fields.content, util::nowMillis());
  return Response::json(200, {{"post", *store::findPost(*conn, scope.orgId, postId)}});
}

Response deletePost(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  const auto& postId = ctx.param("postId");
  auto conn = s.db.lock();
  auto author = store::postAuthor(*conn, scope.orgId, postId);
  if (!author) throw HttpError(404, "Post not found");
  requireAuthor(author, scope.caller.userId, "post");
  // The deletion runs in a transaction that commits only after store::deletePost returns.
  db::Transaction tx(*conn);
  store::deletePost(*conn, postId);
  tx.commit();
  return Response::json(200, {{"ok", true}});
}

Response listComments(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  const auto& postId = ctx.param("postId");
  auto conn = s.db.lock();
  // Comments are listed only when the post exists in the caller's workspace.
  if (!store::postAuthor(*conn, scope.orgId, postId)) throw HttpError(404, "Post not found");
  return Response::json(200, {{"comments", store::postCommentsOf(*conn, postId)}});
}

Response createComment(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  const auto& postId = ctx.param("postId");
  // Validated before locking, as in createPost.
  auto content = commentContent(ctx);
  auto conn = s.db.lock();
  if (!store::postAuthor(*conn, scope.orgId, postId)) throw HttpError(404, "Post not found");
  auto id = store::insertPostComment(*conn, postId, scope.caller.userId, content, util::nowMillis());
  return Response::json(201, {{"comment", store::postCommentJson(*conn, id)}});
}

Response updatePostComment(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  // Comments are looked up by their own id, scoped by workspace, without naming the post.
  auto comment = store::findPostComment(*conn, scope.orgId, ctx.param("commentId"));
  if (!comment) throw HttpError(404, "Comment not found");
  requireAuthor(comment->authorId, scope.caller.userId, "comment");
  // As with posts, the author check comes before the body check.
  auto content = commentContent(ctx);
  store::updatePostComment(*conn, comment->id, content, util::nowMillis());
  return Response::json(200, {{"comment", store::postCommentJson(*conn, comment->id)}});
}

Response deletePostComment(RequestContext& ctx, app::Services& s) {
  auto scope = scopeOf(ctx, s);
  auto conn = s.db.lock();
  auto comment = store::findPostComment(*conn, scope.orgId, ctx.param("commentId"));
  if (!comment) throw HttpError(404, "Comment not found");
  requireAuthor(comment->authorId, scope.caller.userId, "comment");
  store::deletePostComment(*conn, comment->id);
  return Response::json(200, {{"ok", true}});
}

}  // namespace

void registerPostRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.get("/posts", [&s](RequestContext& ctx) { return listPosts(ctx, s); });
  scope.post("/posts", [&s](RequestContext& ctx) { return createPost(ctx, s); });
  scope.get("/posts/{postId}", [&s](RequestContext& ctx) { return getPost(ctx, s); });
  scope.put("/posts/{postId}", [&s](RequestContext& ctx) { return updatePost(ctx, s); });
  scope.del("/posts/{postId}", [&s](RequestContext& ctx) { return deletePost(ctx, s); });
  scope.get("/posts/{postId}/comments", [&s](RequestContext& ctx) { return listComments(ctx, s); });
  scope.post("/posts/{postId}/comments", [&s](RequestContext& ctx) { return createComment(ctx, s); });
  // Editing and deleting a comment use "/comments/{commentId}", not a path under its post.
  scope.put("/comments/{commentId}", [&s](RequestContext& ctx) { return updatePostComment(ctx, s); });
  scope.del("/comments/{commentId}", [&s](RequestContext& ctx) { return deletePostComment(ctx, s); });
}

}  // namespace corvane::main_api
