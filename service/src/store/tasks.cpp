/*
 * Maps task boards, lists and cards between table rows, the structs and their camel-case JSON
 * form, and decides list and card ordering. Each k*Columns prefix fixes the column order that the
 * matching *FromRow reads by index, so the two change together. Positions are doubles:
 * lastListPosition and lastCardPosition give the current maximum so callers can append after it,
 * and placeAmong inserts at a chosen position or renumbers the whole list when no gap is left.
 */
#include "store/tasks.hpp"

#include <algorithm>
#include <tuple>

namespace corvane::store {

using nlohmann::json;

namespace {

// An absent value becomes JSON null, so the key is always present in the record.
json optionalJson(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
json optionalJson(const std::optional<std::int64_t>& v) { return v ? json(*v) : json(nullptr); }

// The trailing space lets a WHERE clause be appended directly.
constexpr const char* kBoardColumns =
    "SELECT id, org_id, name, created_by, created_at, updated_at FROM task_boards ";

// Indexes follow kBoardColumns; created_by is the one nullable column.
TaskBoard boardFromRow(const db::Statement& st) {
  return TaskBoard{st.text(0), st.text(1), st.text(2), st.optionalText(3), st.integer(4), st.integer(5)};
}

constexpr const char* kListColumns =
    "SELECT id, board_id, name, position, created_at, updated_at FROM task_lists ";

TaskList listFromRow(const db::Statement& st) {
  return TaskList{st.text(0), st.text(1), st.text(2), st.real(3), st.integer(4), st.integer(5)};
}

constexpr const char* kCardColumns =
    "SELECT id, board_id, list_id, title, description, assignee_id, due_date, position, "
    "created_by, created_at, updated_at FROM task_cards ";

// Indexes follow kCardColumns; description, assignee_id, due_date and created_by may be NULL.
TaskCard cardFromRow(const db::Statement& st) {
  return TaskCard{st.text(0),           st.text(1),           st.text(2),       st.text(3),
                  st.optionalText(4),   st.optionalText(5),   st.optionalInteger(6),
                  st.real(7),           st.optionalText(8),   st.integer(9),    st.integer(10)};
}

// Steps the statement to its end, converting each row with `read`; no rows gives an empty vector.
template <class T, class Read>
std::vector<T> readAll(db::Statement& st, Read read) {
  std::vector<T> out;
  while (st.step()) out.push_back(read(st));
  return out;
}

// MAX over no rows still yields one row holding NULL, so the isNull test is what returns nullopt
// for an empty board or list.
std::optional<double> maxPosition(db::Statement& st) {
  if (!st.step() || st.isNull(0)) return std::nullopt;
  return st.real(0);
}

}  // namespace

// orgId is not part of the wire record.
json toJson(const TaskBoard& b) {
  return json{{"id", b.id},
              {"name", b.name},
              {"createdBy", optionalJson(b.createdBy)},
              {"createdAt", b.createdAt},
              {"updatedAt", b.updatedAt}};
}

json toJson(const TaskList& l) {
  return json{{"id", l.id},           {"boardId", l.boardId},     {"name", l.name},
              {"position", l.position}, {"createdAt", l.createdAt}, {"updatedAt", l.updatedAt}};
}

json toJson(const TaskCard& c) {
  return json{{"id", c.id},
              {"boardId", c.boardId},
              {"listId", c.listId},
              {"title", c.title},
              {"description", optionalJson(c.description)},
              {"assigneeId", optionalJson(c.assigneeId)},
              {"dueDate", optionalJson(c.dueDate)},
              {"position", c.position},
              {"createdBy", optionalJson(c.createdBy)},
              {"createdAt", c.createdAt},
              {"updatedAt", c.updatedAt}};
}

std::vector<TaskBoard> boardsOf(db::Connection& conn, const std::string& orgId) {
  // id breaks ties between boards created in the same millisecond.
  auto st = conn.prepare(std::string(kBoardColumns) + "WHERE org_id = ? ORDER BY created_at, id");
  st.bindAll(orgId);
  return readAll<TaskBoard>(st, boardFromRow);
}

std::optional<TaskBoard> findBoard(db::Connection& conn, const std::string& boardId) {
  auto st = conn.prepare(std::string(kBoardColumns) + "WHERE id = ?");
  st.bindAll(boardId);
  if (!st.step()) return std::nullopt;
  return boardFromRow(st);
}

void insertBoard(db::Connection& conn, const TaskBoard& b) {
  conn.prepare(
          "INSERT INTO task_boards (id, org_id, name, created_by, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(b.id, b.orgId, b.name, b.createdBy, b.createdAt, b.updatedAt)
      .run();
}

void renameBoard(db::Connection& conn, const std::string& boardId, const std::string& name,
                 std::int64_t now) {
  conn.prepare("UPDATE task_boards SET name = ?, updated_at = ? WHERE id = ?")
      .bindAll(name, now, boardId)
      .run();
}

void deleteBoard(db::Connection& conn, const std::string& boardId) {
  conn.prepare("DELETE FROM task_boards WHERE id = ?").bindAll(boardId).run();
}

std::vector<TaskList> listsOf(db::Connection& conn, const std::string& boardId) {
  auto st = conn.prepare(std::string(kListColumns) + "WHERE board_id = ? ORDER BY position, id");
  st.bindAll(boardId);
  return readAll<TaskList>(st, listFromRow);
}

std::optional<TaskList> findList(db::Connection& conn, const std::string& listId) {
  auto st = conn.prepare(std::string(kListColumns) + "WHERE id = ?");
  st.bindAll(listId);
  if (!st.step()) return std::nullopt;
  return listFromRow(st);
}

void insertList(db::Connection& conn, const TaskList& l) {
  conn.prepare(
          "INSERT INTO task_lists (id, board_id, name, position, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(l.id, l.boardId, l.name, db::Real{l.position}, l.createdAt, l.updatedAt)
      .run();
}

void updateList(db::Connection& conn, const TaskList& l) {
  conn.prepare("UPDATE task_lists SET name = ?, position = ?, updated_at = ? WHERE id = ?")
      .bindAll(l.name, db::Real{l.position}, l.updatedAt, l.id)
      .run();
}

void deleteList(db::Connection& conn, const std::string& listId) {
  conn.prepare("DELETE FROM task_lists WHERE id = ?").bindAll(listId).run();
}

std::optional<double> lastListPosition(db::Connection& conn, const std::string& boardId) {
  auto st = conn.prepare("SELECT MAX(position) FROM task_lists WHERE board_id = ?");
  st.bindAll(boardId);
  return maxPosition(st);
}

// Cards are grouped by list_id, which is id order, not by the lists' positions; callers that need
// board order must match cards to listsOf.
std::vector<TaskCard> cardsOfBoard(db::Connection& conn, const std::string& boardId) {
  auto st = conn.prepare(std::string(kCardColumns) + "WHERE board_id = ? ORDER BY list_id, position, id");
  st.bindAll(boardId);
  return readAll<TaskCard>(st, cardFromRow);
}

std::vector<TaskCard> cardsOfList(db::Connection& conn, const std::string& listId) {
  auto st = conn.prepare(std::string(kCardColumns) + "WHERE list_id = ? ORDER BY position, id");
  st.bindAll(listId);
  return readAll<TaskCard>(st, cardFromRow);
}

std::optional<TaskCard> findCard(db::Connection& conn, const std::string& cardId) {
  auto st = conn.prepare(std::string(kCardColumns) + "WHERE id = ?");
  st.bindAll(cardId);
  if (!st.step()) return std::nullopt;
  return cardFromRow(st);
}

void insertCard(db::Connection& conn, const TaskCard& c) {
  conn.prepare(
          "INSERT INTO task_cards (id, board_id, list_id, title, description, assignee_id, due_date, "
          "position, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(c.id, c.boardId, c.listId, c.title, c.description, c.assigneeId, c.dueDate,
               db::Real{c.position}, c.createdBy, c.createdAt, c.updatedAt)
      .run();
}

// board_id, created_by and created_at are not in the SET list, so they keep their stored values.
void updateCard(db::Connection& conn, const TaskCard& c) {
  conn.prepare(
          "UPDATE task_cards SET list_id = ?, title = ?, description = ?, assignee_id = ?, "
          "due_date = ?, position = ?, updated_at = ? WHERE id = ?")
      .bindAll(c.listId, c.title, c.description, c.assigneeId, c.dueDate, db::Real{c.position},
               c.updatedAt, c.id)
      .run();
}

void deleteCard(db::Connection& conn, const std::string& cardId) {
  conn.prepare("DELETE FROM task_cards WHERE id = ?").bindAll(cardId).run();
}

std::optional<double> lastCardPosition(db::Connection& conn, const std::string& listId) {
  auto st = conn.prepare("SELECT MAX(position) FROM task_cards WHERE list_id = ?");
  st.bindAll(listId);
  return maxPosition(st);
}

// Sorts the siblings by (position, id) and inserts the moved item before the first sibling that
// compares greater than (position, movedId). If the moved position is strictly between its
// neighbours, nothing else changes. Otherwise every item, the moved one included, is renumbered
// 1024, 2048, … in the resulting order. Example: a@1024 and b@2048 with x at 1536 fits between
// them. With x at 2048, x sorts after b because "x" > "b", and 2048 is not above b's 2048, so the
// list becomes a 1024, b 2048, x 3072.
Placement placeAmong(const std::vector<std::pair<std::string, double>>& siblings,
                     const std::string& movedId, double position) {
  Placement out;
  out.order = siblings;
  std::sort(out.order.begin(), out.order.end(), [](const auto& a, const auto& b) {
    return std::tie(a.second, a.first) < std::tie(b.second, b.first);
  });
  auto slot = std::find_if(out.order.begin(), out.order.end(), [&](const auto& s) {
    return std::tie(position, movedId) < std::tie(s.second, s.first);
  });
  // Strict comparisons: sharing a position with a neighbour counts as no room.
  bool afterPrevious = slot == out.order.begin() || std::prev(slot)->second < position;
  bool beforeNext = slot == out.order.end() || position < slot->second;
  out.order.insert(slot, {movedId, position});
  if (afterPrevious && beforeNext) return out;
  // Renumbering starts at one step, not at zero, and ignores the old positions, keeping only the
  // order just built.
  double next = kTaskPositionStep;
  for (auto& item : out.order) {
    item.second = next;
    next += kTaskPositionStep;
  }
  out.renumbered = true;
  return out;
}

}  // namespace corvane::store
