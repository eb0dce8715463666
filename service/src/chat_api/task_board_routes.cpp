// Boards and lists. Every member of the workspace may see and change them.
#include <map>

#include "chat_api/routes.hpp"
#include "chat_api/task_support.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
using namespace tasks;

namespace {

Response listBoards(RequestContext& ctx, app::Services& s) {
  // The caller is resolved before the database lock is taken, so a rejected caller never holds the
  // lock.
  auto caller = taskCaller(ctx, s);
  // A plain read holds the lock without a transaction. Only boards with the caller's orgId are
  // listed.
  auto conn = s.db.lock();
  json boards = json::array();
  for (const auto& b : store::boardsOf(*conn, caller.orgId)) boards.push_back(store::toJson(b));
  return Response::json(200, {{"boards", std::move(boards)}});
}

Response createBoard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto name = requireName(ctx.jsonBody(), "name", "Board name", kMaxBoardName);
  auto now = util::nowMillis();
  // The board is built before the transaction, with a new id and equal created and updated times.
  // The 201 body is therefore the same record that was inserted and announced.
  store::TaskBoard board{util::newId(), caller.orgId, name, caller.userId, now, now};
  // The lambda returns true only because runTaskChange stores whatever change returns, and a void
  // result cannot be stored. The same pattern is used by every delete below.
  runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    store::insertBoard(conn, board);
    out.add("task-board-created", {{"board", store::toJson(board)}});
    return true;
  });
  return Response::json(201, {{"board", store::toJson(board)}});
}

Response loadBoard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto conn = s.db.lock();
  // A board from another workspace gives the same 404 as a missing one. The board, its lists and
  // its cards are then all read while holding the one lock.
  auto board = requireBoard(*conn, caller, ctx.param("boardId"));
  json lists = json::array();
  for (const auto& l : store::listsOf(*conn, board.id)) lists.push_back(store::toJson(l));
  json cards = json::array();
  for (const auto& c : store::cardsOfBoard(*conn, board.id)) cards.push_back(store::toJson(c));
  return Response::json(200, {{"board", store::toJson(board)}, {"lists", std::move(lists)}, {"cards", std::move(cards)}});
}

Response renameBoard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  // The name is checked before the lock, so a bad body fails without touching the database.
  auto name = requireName(ctx.jsonBody(), "name", "Board name", kMaxBoardName);
  auto board = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    // The board is fetched inside the transaction, and the updated copy is returned. The response
    // therefore shows the stored name and time.
    auto b = requireBoard(conn, caller, ctx.param("boardId"));
    b.name = name;
    b.updatedAt = util::nowMillis();
    store::renameBoard(conn, b.id, b.name, b.updatedAt);
    out.add("task-board-updated", {{"board", store::toJson(b)}});
    return b;
  });
  return Response::json(200, {{"board", store::toJson(board)}});
}

Response deleteBoard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    // The id comes from the checked board, so only a board of the caller's workspace can be
    // deleted.
    auto boardId = requireBoard(conn, caller, ctx.param("boardId")).id;
    store::deleteBoard(conn, boardId);
    out.add("task-board-deleted", {{"boardId", boardId}});
    return true;
  });
  return Response::empty(204);
}

Response createList(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto name = requireName(ctx.jsonBody(), "name", "List name", kMaxListName);
  auto list = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto board = requireBoard(conn, caller, ctx.param("boardId"));
    // A new list goes after the last one. If the last position is 2.5, the new list gets 2.5 +
    // kTaskPositionStep. On a board with no lists it gets kTaskPositionStep itself.
    auto last = store::lastListPosition(conn, board.id);
    auto now = util::nowMillis();
    store::TaskList l{util::newId(), board.id, name,
                      last ? *last + store::kTaskPositionStep : store::kTaskPositionStep, now, now};
    store::insertList(conn, l);
    out.add("task-list-created", {{"list", store::toJson(l)}});
    return l;
  });
  return Response::json(201, {{"list", store::toJson(list)}});
}

// A new name, a new position, or both.
Response updateList(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  // Presence of the key decides. "name": null therefore still counts as a rename, and requireName
  // rejects it as blank.
  bool rename = body.contains("name");
  bool move = body.contains("position");
  if (!rename && !move) throw HttpError(400, "name or position is required");
  std::optional<std::string> name;
  if (rename) name = requireName(body, "name", "List name", kMaxListName);
  std::optional<double> position;
  if (move) position = requirePosition(body);

  auto saved = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    // The list is fetched inside the transaction. A list on another workspace's board gives 404
    // here, after the body was already validated.
    auto list = requireList(conn, caller, ctx.param("listId"));
    auto now = util::nowMillis();
    if (name) list.name = *name;
    // updatedAt is bumped, and the list is written below, even when the new name equals the old
    // one.
    list.updatedAt = now;
    if (position) {
      // The siblings are the board's other lists. The moved list is left out so placeAmong can
      // place it at the requested position. byId keeps the full records so renumbered ones can be
      // written back.
      std::vector<std::pair<std::string, double>> siblings;
      std::map<std::string, store::TaskList> byId;
      for (auto& l : store::listsOf(conn, list.boardId)) {
        if (l.id == list.id) continue;
        siblings.emplace_back(l.id, l.position);
        byId.emplace(l.id, std::move(l));
      }
      // placement.order is expected to hold only sibling ids plus list.id, each paired with its
      // resulting position. byId.at throws for any other id.
      auto placement = store::placeAmong(siblings, list.id, *position);
      for (const auto& [id, pos] : placement.order) {
        if (id == list.id) {
          list.position = pos;
          continue;
        }
        auto& sibling = byId.at(id);
        // Siblings whose position did not change are neither written nor announced, so only
        // renumbered ones cost a write and an event.
        if (sibling.position == pos) continue;
        sibling.position = pos;
        sibling.updatedAt = now;
        store::updateList(conn, sibling);
        out.add("task-list-updated", {{"list", store::toJson(sibling)}});
      }
    }
    // The list's own event is queued after the events for renumbered siblings.
    store::updateList(conn, list);
    out.add("task-list-updated", {{"list", store::toJson(list)}});
    return list;
  });
  return Response::json(200, {{"list", store::toJson(saved)}});
}

Response deleteList(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto list = requireList(conn, caller, ctx.param("listId"));
    store::deleteList(conn, list.id);
    out.add("task-list-deleted", {{"listId", list.id}, {"boardId", list.boardId}});
    return true;
  });
  return Response::empty(204);
}

}  // namespace

void registerTaskBoardRoutes(http::Router::Scope& scope, app::Services& s) {
  // Each handler captures Services by reference, so s must outlive the routes registered here.
  scope.get("/task-boards", [&s](RequestContext& ctx) { return listBoards(ctx, s); });
  scope.post("/task-boards", [&s](RequestContext& ctx) { return createBoard(ctx, s); });
  scope.get("/task-boards/{boardId}", [&s](RequestContext& ctx) { return loadBoard(ctx, s); });
  scope.patch("/task-boards/{boardId}", [&s](RequestContext& ctx) { return renameBoard(ctx, s); });
  scope.del("/task-boards/{boardId}", [&s](RequestContext& ctx) { return deleteBoard(ctx, s); });
  scope.post("/task-boards/{boardId}/lists", [&s](RequestContext& ctx) { return createList(ctx, s); });
  scope.patch("/task-lists/{listId}", [&s](RequestContext& ctx) { return updateList(ctx, s); });
  scope.del("/task-lists/{listId}", [&s](RequestContext& ctx) { return deleteList(ctx, s); });
}

}  // namespace corvane::chat_api
