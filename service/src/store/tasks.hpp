#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

// Task boards, their lists and cards. Records go out as the wire records
// ({"id","boardId",...} in camel case, times in ms since the epoch).
namespace corvane::store {

// Gap between neighbouring lists or cards when the service places them.
inline constexpr double kTaskPositionStep = 1024;

struct TaskBoard {
  std::string id;
  std::string orgId;
  std::string name;
  std::optional<std::string> createdBy;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

struct TaskList {
  std::string id;
  std::string boardId;
  std::string name;
  double position = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

struct TaskCard {
  std::string id;
  std::string boardId;
  std::string listId;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> assigneeId;
  std::optional<std::int64_t> dueDate;
  double position = 0;
  std::optional<std::string> createdBy;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

nlohmann::json toJson(const TaskBoard& board);
nlohmann::json toJson(const TaskList& list);
nlohmann::json toJson(const TaskCard& card);

// Boards of the organization, oldest first.
std::vector<TaskBoard> boardsOf(db::Connection& conn, const std::string& orgId);
std::optional<TaskBoard> findBoard(db::Connection& conn, const std::string& boardId);
void insertBoard(db::Connection& conn, const TaskBoard& board);
void renameBoard(db::Connection& conn, const std::string& boardId, const std::string& name,
                 std::int64_t now);
// Removes the board with its lists, cards and their details.
void deleteBoard(db::Connection& conn, const std::string& boardId);

// Lists of a board in order (position, then id).
std::vector<TaskList> listsOf(db::Connection& conn, const std::string& boardId);
std::optional<TaskList> findList(db::Connection& conn, const std::string& listId);
void insertList(db::Connection& conn, const TaskList& list);
void updateList(db::Connection& conn, const TaskList& list);
void deleteList(db::Connection& conn, const std::string& listId);
// The highest list position on the board, none while it has no lists.
std::optional<double> lastListPosition(db::Connection& conn, const std::string& boardId);

// Cards of a board, by list and position.
std::vector<TaskCard> cardsOfBoard(db::Connection& conn, const std::string& boardId);
// Cards of a list in order (position, then id).
std::vector<TaskCard> cardsOfList(db::Connection& conn, const std::string& listId);
std::optional<TaskCard> findCard(db::Connection& conn, const std::string& cardId);
void insertCard(db::Connection& conn, const TaskCard& card);
// Writes every field of the card but its id, board and creation.
void updateCard(db::Connection& conn, const TaskCard& card);
void deleteCard(db::Connection& conn, const std::string& cardId);
std::optional<double> lastCardPosition(db::Connection& conn, const std::string& listId);

// Puts `moved` at `position` among `siblings` (the other items of its list,
// in order). When the position is not strictly between its new neighbours
// (repeated midpoints in one gap end up equal), the whole list is numbered
// again by the step, keeping the intended order. Returns the positions in the
// new order, the moved item included; `renumbered` tells whether any sibling
// changed.
struct Placement {
  std::vector<std::pair<std::string, double>> order;  // id, position
  bool renumbered = false;
};
Placement placeAmong(const std::vector<std::pair<std::string, double>>& siblings,
                     const std::string& movedId, double position);

}  // namespace corvane::store
