// A card's details: labels, checklists, attachments, comments. Every change
// answers with the whole details record and tells the workspace's other
// clients to read it again.
#include <functional>

#include "chat_api/routes.hpp"
#include "chat_api/task_support.hpp"
#include "http/json_input.hpp"
#include "store/orgs.hpp"
#include "store/tasks_details.hpp"
#include "util/ids.hpp"

namespace corvane::chat_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;
using namespace tasks;

namespace {

using CardOf = std::function<std::string(db::Connection&)>;
using Change = std::function<void(db::Connection&, const store::TaskCard&, std::int64_t now)>;

// The card id comes straight from the path. The init-capture stores its own copy, so the returned
// function does not refer to ctx.
CardOf cardParam(RequestContext& ctx) {
  return [id = ctx.param("cardId")](db::Connection&) { return id; };
}

// This is for items addressed by their own id. lookup maps the item id to its card's id, and a
// missing item gives 404 with the message in missing. That card id then goes through requireCard,
// so an item whose card is in another workspace gives "Card not found".
CardOf owner(std::optional<std::string> (*lookup)(db::Connection&, const std::string&), std::string id,
             std::string missing) {
  return [lookup, id = std::move(id), missing = std::move(missing)](db::Connection& conn) {
    auto card = lookup(conn, id);
    if (!card) throw HttpError(404, missing);
    return *card;
  };
}

// Every details change takes this path. The card id is resolved inside the transaction, the card
// is checked against the caller's workspace, change runs with one timestamp, and a details notice
// is queued. The answer is the details as read after the change, in the same transaction.
Response changeDetails(app::Services& s, const TaskCaller& caller, const CardOf& cardOf, const Change& change) {
  auto details = runTaskChange(s, caller, [&](db::Connection& conn, Outbox& out) {
    auto card = requireCard(conn, caller, cardOf(conn));
    change(conn, card, util::nowMillis());
    out.detailsUpdated(card);
    return store::cardDetails(conn, card);
  });
  return Response::json(200, {{"details", std::move(details)}});
}

Response getDetails(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  // A plain read under the lock, with no transaction and no event.
  auto conn = s.db.lock();
  auto card = requireCard(*conn, caller, ctx.param("cardId"));
  return Response::json(200, {{"details", store::cardDetails(*conn, card)}});
}

Response addLabel(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  // With labelId, an existing label is linked, and name and color are not read. Without it, a new
  // label is made from name and color.
  auto labelId = http::optionalString(body, "labelId");
  std::optional<store::NewLabel> fresh;
  if (!labelId) {
    auto color = http::optionalString(body, "color").value_or("");
    // boardId is left empty here and set inside the transaction, where the card's board is known.
    // The name is checked before the colour, so a body where both are bad reports the name.
    fresh = store::NewLabel{{}, requireName(body, "name", "Label name", kMaxLabelName), color, caller.userId};
    // A missing colour becomes an empty string, which is not one of the accepted colours, so it is
    // refused as well.
    if (!isLabelColor(color)) throw HttpError(400, "Unknown label color");
  }
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    std::string id;
    if (labelId) {
      // The label must report the card's board, so labels never cross boards.
      if (store::labelBoard(conn, *labelId) != card.boardId) throw HttpError(400, "labelId must be a label of the card's board");
      id = *labelId;
    } else {
      fresh->boardId = card.boardId;
      id = store::insertLabel(conn, *fresh, now);
    }
    // An activity entry is written only when addCardLabel returns true. If the label name cannot
    // be found, the text ends with an empty name.
    if (store::addCardLabel(conn, card.id, id, now)) {
      store::addActivity(conn, card.id, caller.userId, "added the label " + store::labelName(conn, id).value_or(""), now);
    }
  });
}

Response removeLabel(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto labelId = ctx.param("labelId");
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    // Here too, activity is written only when removeCardLabel returns true. Either way the request
    // answers 200 with the details.
    if (store::removeCardLabel(conn, card.id, labelId)) {
      store::addActivity(conn, card.id, caller.userId, "removed the label " + store::labelName(conn, labelId).value_or(""), now);
    }
  });
}

Response addChecklist(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  // A missing or null title defaults to "Checklist". A title that is present but blank is still a
  // 400.
  auto title = body.contains("title") && !body["title"].is_null()
                   ? requireName(body, "title", "Checklist title", kMaxChecklistTitle)
                   : std::string("Checklist");
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    store::insertChecklist(conn, card.id, title, caller.userId, now);
    store::addActivity(conn, card.id, caller.userId, "added the checklist " + title, now);
  });
}

Response renameChecklist(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto title = requireName(ctx.jsonBody(), "title", "Checklist title", kMaxChecklistTitle);
  auto id = ctx.param("checklistId");
  // Renames write no activity entry, only the details notice.
  return changeDetails(s, caller, owner(store::checklistCard, id, "Checklist not found"),
                       [&](db::Connection& conn, const store::TaskCard&, std::int64_t now) {
                         store::renameChecklist(conn, id, title, now);
                       });
}

Response deleteChecklist(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto id = ctx.param("checklistId");
  // The card is resolved through owner before the checklist is deleted, so the activity entry
  // still reaches that card.
  return changeDetails(s, caller, owner(store::checklistCard, id, "Checklist not found"),
                       [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
                         store::deleteChecklist(conn, id);
                         store::addActivity(conn, card.id, caller.userId, "removed a checklist", now);
                       });
}

Response addItem(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto text = requireName(ctx.jsonBody(), "text", "Item text", kMaxItemText);
  auto id = ctx.param("checklistId");
  return changeDetails(s, caller, owner(store::checklistCard, id, "Checklist not found"),
                       [&](db::Connection& conn, const store::TaskCard&, std::int64_t now) {
                         // Adding an item writes no activity entry.
                         store::insertChecklistItem(conn, id, text, caller.userId, now);
                       });
}

Response changeItem(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  const auto& body = ctx.jsonBody();
  // checked and text may come alone or together, but at least one is required. "text": null fails
  // as blank in requireName.
  auto checked = http::optionalBool(body, "checked");
  std::optional<std::string> text;
  if (body.contains("text")) text = requireName(body, "text", "Item text", kMaxItemText);
  if (!checked && !text) throw HttpError(400, "checked or text is required");
  auto id = ctx.param("itemId");
  return changeDetails(s, caller, owner(store::checklistItemCard, id, "Checklist item not found"),
                       [&](db::Connection& conn, const store::TaskCard&, std::int64_t now) {
                         // Both values are passed on as optionals, and an unset one stays empty.
                         store::updateChecklistItem(conn, id, text, checked, now);
                       });
}

Response deleteItem(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto id = ctx.param("itemId");
  return changeDetails(s, caller, owner(store::checklistItemCard, id, "Checklist item not found"),
                       [&](db::Connection& conn, const store::TaskCard&, std::int64_t) {
                         store::deleteChecklistItem(conn, id);
                       });
}

Response attach(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  // Only the type of attachmentId is checked here. Whether the file may be attached is decided
  // inside the transaction.
  auto fileId = http::requireString(ctx.jsonBody(), "attachmentId");
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    // A file that was not uploaded for this card by this caller, or one that is already attached,
    // gives 400. Only Ok goes on to attach.
    switch (store::checkAttachable(conn, card.id, fileId, caller.userId)) {
      case store::AttachCheck::NotUploadedHere:
        throw HttpError(400, "attachmentId must be a file you uploaded for this card");
      case store::AttachCheck::AlreadyAttached:
        throw HttpError(400, "This file is already attached");
      case store::AttachCheck::Ok:
        break;
    }
    store::attachFile(conn, card.id, fileId, now);
    // If no file name is found, the activity text falls back to "a file".
    store::addActivity(conn, card.id, caller.userId, "attached " + store::fileName(conn, fileId).value_or("a file"), now);
  });
}

Response detach(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto fileId = ctx.param("attachmentId");
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    // Activity is written only when detachFile returns true. Either way the request answers 200
    // with the details.
    if (store::detachFile(conn, card.id, fileId)) {
      store::addActivity(conn, card.id, caller.userId,
                         "removed the attachment " + store::fileName(conn, fileId).value_or(""), now);
    }
  });
}

Response addComment(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto body = http::requireString(ctx.jsonBody(), "body");
  // Emptiness is judged on the visible text, so "<p></p>" counts as empty. The length limit counts
  // the raw body, markup included.
  if (visibleText(body).empty()) throw HttpError(400, "Comment is empty");
  if (characterCount(body) > kMaxCommentChars) {
    throw HttpError(400, "Comment is too long (at most " + std::to_string(kMaxCommentChars) + " characters)");
  }
  return changeDetails(s, caller, cardParam(ctx), [&](db::Connection& conn, const store::TaskCard& card, std::int64_t now) {
    // Comments write no activity entry; the details notice alone tells other clients.
    store::insertComment(conn, card.id, body, caller.userId, now);
  });
}

Response deleteComment(RequestContext& ctx, app::Services& s) {
  auto caller = taskCaller(ctx, s);
  auto id = ctx.param("commentId");
  // The comment is found before anything else, so a missing comment gives 404 before any workspace
  // or permission check. A comment whose card lies in another workspace then gives "Card not
  // found" from requireCard.
  auto cardOf = [&](db::Connection& conn) {
    auto comment = store::findComment(conn, id);
    if (!comment) throw HttpError(404, "Comment not found");
    return comment->cardId;
  };
  return changeDetails(s, caller, cardOf, [&](db::Connection& conn, const store::TaskCard&, std::int64_t) {
    auto comment = store::findComment(conn, id);
    // The author may delete, and so may a caller whose role in the workspace is "owner" or
    // "admin". A caller with no role gets an empty string, so only the author rule can apply.
    auto role = store::memberRole(conn, caller.orgId, caller.userId).value_or("");
    bool mayDelete = comment->createdBy == caller.userId || role == "owner" || role == "admin";
    if (!mayDelete) throw HttpError(403, "Only the author or an admin can delete this comment");
    store::deleteComment(conn, id);
  });
}

}  // namespace

void registerTaskDetailsRoutes(http::Router::Scope& scope, app::Services& s) {
  // Every handler captures s by reference, so Services must outlive these routes.
  scope.get("/task-cards/{cardId}/details", [&s](RequestContext& ctx) { return getDetails(ctx, s); });
  scope.post("/task-cards/{cardId}/labels", [&s](RequestContext& ctx) { return addLabel(ctx, s); });
  scope.del("/task-cards/{cardId}/labels/{labelId}", [&s](RequestContext& ctx) { return removeLabel(ctx, s); });
  scope.post("/task-cards/{cardId}/checklists", [&s](RequestContext& ctx) { return addChecklist(ctx, s); });
  scope.patch("/task-checklists/{checklistId}", [&s](RequestContext& ctx) { return renameChecklist(ctx, s); });
  scope.del("/task-checklists/{checklistId}", [&s](RequestContext& ctx) { return deleteChecklist(ctx, s); });
  scope.post("/task-checklists/{checklistId}/items", [&s](RequestContext& ctx) { return addItem(ctx, s); });
  scope.patch("/task-checklist-items/{itemId}", [&s](RequestContext& ctx) { return changeItem(ctx, s); });
  scope.del("/task-checklist-items/{itemId}", [&s](RequestContext& ctx) { return deleteItem(ctx, s); });
  scope.post("/task-cards/{cardId}/attachments", [&s](RequestContext& ctx) { return attach(ctx, s); });
  scope.del("/task-cards/{cardId}/attachments/{attachmentId}", [&s](RequestContext& ctx) { return detach(ctx, s); });
  scope.post("/task-cards/{cardId}/comments", [&s](RequestContext& ctx) { return addComment(ctx, s); });
  scope.del("/task-card-comments/{commentId}", [&s](RequestContext& ctx) { return deleteComment(ctx, s); });
}

}  // namespace corvane::chat_api
