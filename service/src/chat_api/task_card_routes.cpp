// Cards: creation, field changes, moves between and within lists, deletion.
// Changes a reader of the card would care about leave an activity entry.
#include <map>

#include "chat_api/routes.hpp"
#include "chat_api/task_support.hpp"
#include "http/json_input.hpp"
#include "store/orgs.hpp"
#include "store/tasks_details.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
using namespace tasks;

namespace {

// The optional card fields of a request: absent, or set (null clears).
struct CardFields {
  // An empty title means "unchanged" on update. On create it is always filled, because
  // readCardFields is called with titleRequired.
  std::optional<std::string> title;
  // Each has* flag records that the key was present. This separates an absent key (leave the field
  // alone) from null (clear it), although both leave the matching optional empty.
  bool hasDescription = false;
  std::optional<std::string> description;
  bool hasAssignee = false;
  std::optional<std::string> assigneeId;
  bool hasDueDate = false;
  std::optional<std::int64_t> dueDate;
};

CardFields readCardFields(const json& body, bool titleRequired) {
  CardFields f;
  // With titleRequired, a missing or blank title is a 400. Otherwise only a title key that is
  // present gets checked.
  if (titleRequired || body.contains("title")) f.title = requireName(body, "title", "Card title", kMaxCardTitle);
  if (auto it = body.find("description"); it != body.end()) {
    f.hasDescription = true;
    if (!it->is_null() && !it->is_string()) throw HttpError(400, "description must be a string or null");
    if (it->is_string()) {
      const auto& text = it->get_ref<const std::string&>();
      // Length is counted on the raw text, markup included, before the visible-text test.
      if (characterCount(text) > kMaxDescriptionChars) throw HttpError(400, "Description is too long");
      // A description with nothing to read is no description.
      if (!visibleText(text).empty()) f.description = text;
    }
  }
  if (auto it = body.find("assigneeId"); it != body.end()) {
    f.hasAssignee = true;
    if (!it->is_null() && !it->is_string()) throw HttpError(400, "assigneeId must be a string or null");
    // Membership of the assignee is not checked here. requireAssignable does that later, inside
    // the transaction.
    if (it->is_string()) f.assigneeId = it->get<std::string>();
  }
  if (auto it = body.find("dueDate"); it != body.end()) {
    f.hasDueDate = true;
    // Only JSON integers pass. A value such as 1.5, or any string, gives 400.
    if (!it->is_null() && !it->is_number_integer()) throw HttpError(400, "dueDate must be an integer or null");
    if (!it->is_null()) f.dueDate = it->get<std::int64_t>();
  }
  return f;
}

std::string displayName(db::Connection& conn, const std::string& userId) {
  // The name falls back step by step. No user gives "a former member". Otherwise first and last
  // names are joined and trimmed; if both are blank, " " trims to "" and the email is used.
  auto user = store::findUserById(conn, userId);
  if (!user) return "a former member";
  auto name = trimmed(user->firstName + " " + user->lastName);
  return name.empty() ? user->email : name;
}

void requireAssignable(db::Connection& conn, const TaskCaller& caller, const std::optional<std::string>& userId) {
  // No assignee (nullopt) always passes, so unassigning needs no check. A user with no role in the
  // workspace is rejected.
  if (userId && !store::memberRole(conn, caller.orgId, *userId)) {
    throw HttpError(400, "assigneeId must be a member of this workspace");
  }
}

Response createCard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto fields = readCardFields(ctx.jsonBody(), true);
  auto card = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto list = requireList(conn, caller, ctx.param("listId"));
    // requireList has already refused lists of other workspaces. Only then is the assignee checked
    // against the caller's workspace.
    requireAssignable(conn, caller, fields.assigneeId);
    auto last = store::lastCardPosition(conn, list.id);
    auto now = util::nowMillis();
    // Dereferencing fields.title is valid here, since readCardFields was called with
    // titleRequired. The position follows the same rule as lists: the last card's position plus
    // kTaskPositionStep, or kTaskPositionStep in an empty list.
    store::TaskCard created{util::newId(), list.boardId, list.id, *fields.title, fields.description,
                            fields.assigneeId, fields.dueDate,
                            last ? *last + store::kTaskPositionStep : store::kTaskPositionStep,
                            caller.userId, now, now};
    store::insertCard(conn, created);
    // The activity entry records the list's name as it is at this moment.
    store::addActivity(conn, created.id, caller.userId, "added this card to " + list.name, now);
    out.add("task-card-created", {{"card", store::toJson(created)}});
    return created;
  });
  return Response::json(201, {{"card", store::toJson(card)}});
}

Response updateCard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto fields = readCardFields(ctx.jsonBody(), false);
  auto saved = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto card = requireCard(conn, caller, ctx.param("cardId"));
    auto now = util::nowMillis();
    std::vector<std::string> activity;
    // Each field is applied only when it was sent and differs from the stored value. Each such
    // change adds one activity line, in the order title, description, assignee, due date, and all
    // share the same now.
    if (fields.title && *fields.title != card.title) {
      card.title = *fields.title;
      activity.push_back("renamed this card to \"" + card.title + "\"");
    }
    if (fields.hasDescription && fields.description != card.description) {
      card.description = fields.description;
      activity.push_back(card.description ? "updated the description" : "removed the description");
    }
    if (fields.hasAssignee && fields.assigneeId != card.assigneeId) {
      // The assignee is checked only when it changes, so an existing assignee that is left as it
      // is is never checked again.
      requireAssignable(conn, caller, fields.assigneeId);
      card.assigneeId = fields.assigneeId;
      activity.push_back(card.assigneeId ? "assigned this card to " + displayName(conn, *card.assigneeId)
                                         : "removed the assignee");
    }
    if (fields.hasDueDate && fields.dueDate != card.dueDate) {
      card.dueDate = fields.dueDate;
      activity.push_back(card.dueDate ? "changed the due date" : "removed the due date");
    }
    // The card is written and task-card-updated is sent even when nothing changed. Only real
    // changes add activity lines and the details notice.
    card.updatedAt = now;
    store::updateCard(conn, card);
    for (const auto& message : activity) store::addActivity(conn, card.id, caller.userId, message, now);
    out.add("task-card-updated", {{"card", store::toJson(card)}});
    if (!activity.empty()) out.detailsUpdated(card);
    return card;
  });
  return Response::json(200, {{"card", store::toJson(saved)}});
}

Response moveCard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  // Both inputs are checked before the lock is taken.
  auto toListId = http::requireString(body, "toListId");
  auto position = requirePosition(body);
  auto moved = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto card = requireCard(conn, caller, ctx.param("cardId"));
    auto target = store::findList(conn, toListId);
    // A missing list and a list on another board both give 400 rather than 404, so a card never
    // leaves its board.
    if (!target || target->boardId != card.boardId) {
      throw HttpError(400, "toListId must be a list of the card's board");
    }
    auto now = util::nowMillis();
    // The siblings come from the target list, minus the card itself. If the card is already in
    // that list, this lets placeAmong choose its new position.
    std::vector<std::pair<std::string, double>> siblings;
    std::map<std::string, store::TaskCard> byId;
    for (auto& c : store::cardsOfList(conn, target->id)) {
      if (c.id == card.id) continue;
      siblings.emplace_back(c.id, c.position);
      byId.emplace(c.id, std::move(c));
    }
    auto placement = store::placeAmong(siblings, card.id, position);
    for (const auto& [id, pos] : placement.order) {
      if (id == card.id) {
        card.position = pos;
        continue;
      }
      auto& sibling = byId.at(id);
      // Siblings whose position did not change are skipped. Only renumbered ones are written and
      // announced as task-card-updated. The cards left behind in the source list are not touched.
      if (sibling.position == pos) continue;
      sibling.position = pos;
      sibling.updatedAt = now;
      store::updateCard(conn, sibling);
      out.add("task-card-updated", {{"card", store::toJson(sibling)}});
    }
    // listChanged must be computed before card.listId is overwritten below.
    bool listChanged = card.listId != target->id;
    std::string from;
    if (listChanged) {
      auto source = store::findList(conn, card.listId);
      // If the source list cannot be found, the activity text says "another list" instead of a
      // name.
      from = source ? source->name : "another list";
    }
    card.listId = target->id;
    card.updatedAt = now;
    store::updateCard(conn, card);
    // A move within one list writes no activity and sends no details notice. task-card-moved is
    // sent either way, after any sibling updates.
    if (listChanged) {
      store::addActivity(conn, card.id, caller.userId, "moved this card from " + from + " to " + target->name, now);
    }
    out.add("task-card-moved", {{"card", store::toJson(card)}});
    if (listChanged) out.detailsUpdated(card);
    return card;
  });
  return Response::json(200, {{"card", store::toJson(moved)}});
}

Response deleteCard(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto card = requireCard(conn, caller, ctx.param("cardId"));
    store::deleteCard(conn, card.id);
    // The event carries the list and board ids along with the card id, since the card itself is
    // gone.
    out.add("task-card-deleted", {{"cardId", card.id}, {"listId", card.listId}, {"boardId", card.boardId}});
    return true;
  });
  return Response::empty(204);
}

}  // namespace

void registerTaskCardRoutes(http::Router::Scope& scope, app::Services& s) {
  // As with the board routes, s is captured by reference and must outlive these routes.
  scope.post("/task-lists/{listId}/cards", [&s](RequestContext& ctx) { return createCard(ctx, s); });
  scope.patch("/task-cards/{cardId}", [&s](RequestContext& ctx) { return updateCard(ctx, s); });
  scope.post("/task-cards/{cardId}/move", [&s](RequestContext& ctx) { return moveCard(ctx, s); });
  scope.del("/task-cards/{cardId}", [&s](RequestContext& ctx) { return deleteCard(ctx, s); });
}

}  // namespace corvane::chat_api
