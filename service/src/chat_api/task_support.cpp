/*
 * Shared helpers for the task routes. taskCaller turns a request into the caller's user and
 * workspace ids. requireName and requirePosition check request fields, and visibleText reduces
 * HTML to the text a reader sees. requireBoard, requireList and requireCard load a record and give
 * the same 404 whether it is missing or belongs to another workspace. Outbox collects realtime
 * events while a change runs; runTaskChange in the header calls send only after the transaction
 * has committed and the lock is released, and each event is then published to the caller's
 * workspace.
 */
#include "chat_api/task_support.hpp"

#include <array>
#include <cmath>

#include "auth/bearer.hpp"
#include "realtime/publish.hpp"

namespace corvane::chat_api::tasks {

using http::HttpError;
using nlohmann::json;

bool isLabelColor(std::string_view color) {
  // The match is exact and case-sensitive, so an upper-case spelling of one of these values is
  // refused.
  static constexpr std::array<std::string_view, 6> kColors{"#3d7a57", "#0c66e4", "#f5cd47",
                                                          "#f87168", "#9f8fef", "#579dff"};
  for (auto c : kColors) {
    if (c == color) return true;
  }
  return false;
}

TaskCaller taskCaller(http::RequestContext& ctx, app::Services& s) {
  auto caller = auth::authenticate(ctx.request(), s);
  auto orgId = auth::requireBoundOrg(caller, s);
  return TaskCaller{caller.userId, orgId};
}

std::string requireName(const json& body, std::string_view key, const std::string& what,
                        std::size_t maxChars) {
  auto it = body.find(key);
  // Null and a missing key both count as blank and lead to "is required". Any other non-string,
  // such as a number or an array, is a type error that names the key.
  if (it != body.end() && !it->is_null() && !it->is_string()) {
    throw HttpError(400, std::string(key) + " must be a string");
  }
  // Trimming comes before both checks. For example, "  ab  " becomes "ab", so it is accepted and
  // counts as 2 characters; "   " becomes empty and fails as required.
  std::string value = (it == body.end() || it->is_null()) ? std::string() : trimmed(it->get<std::string>());
  if (value.empty()) throw HttpError(400, what + " is required");
  if (characterCount(value) > maxChars) {
    throw HttpError(400, what + " is too long (at most " + std::to_string(maxChars) + " characters)");
  }
  return value;
}

double requirePosition(const json& body) {
  auto it = body.find("position");
  // Integers pass is_number and are converted to double. A missing key, a string or a bool gives
  // 400.
  if (it == body.end() || !it->is_number()) throw HttpError(400, "position must be a number");
  double value = it->get<double>();
  if (!std::isfinite(value)) throw HttpError(400, "position must be a finite number");
  return value;
}

std::string visibleText(std::string_view html) {
  std::string out;
  bool inTag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    char c = html[i];
    // Example: "<b>&nbsp;</b>" loses both tags, and the entity becomes " ", which trims to "".
    // Such a fragment counts as empty. A '<' with no closing '>' drops everything after it.
    if (inTag) {
      if (c == '>') inTag = false;
      continue;
    }
    if (c == '<') {
      inTag = true;
      continue;
    }
    if (html.compare(i, 6, "&nbsp;") == 0) {
      out.push_back(' ');
      i += 5;
      continue;
    }
    out.push_back(c);
  }
  return trimmed(out);
}

store::TaskBoard requireBoard(db::Connection& conn, const TaskCaller& caller, const std::string& boardId) {
  auto board = store::findBoard(conn, boardId);
  if (!board || board->orgId != caller.orgId) throw HttpError(404, "Board not found");
  return *board;
}

store::TaskList requireList(db::Connection& conn, const TaskCaller& caller, const std::string& listId) {
  auto list = store::findList(conn, listId);
  if (!list) throw HttpError(404, "List not found");
  auto board = store::findBoard(conn, list->boardId);
  // Ownership is decided through the list's board. A list whose board cannot be found is treated
  // like one in another workspace.
  if (!board || board->orgId != caller.orgId) throw HttpError(404, "List not found");
  return *list;
}

store::TaskCard requireCard(db::Connection& conn, const TaskCaller& caller, const std::string& cardId) {
  auto card = store::findCard(conn, cardId);
  if (!card) throw HttpError(404, "Card not found");
  auto board = store::findBoard(conn, card->boardId);
  if (!board || board->orgId != caller.orgId) throw HttpError(404, "Card not found");
  return *card;
}

void Outbox::add(const std::string& type, json event) {
  // These keys overwrite any "type" or "actorId" already in the event.
  event["type"] = type;
  event["actorId"] = actorId_;
  events_.push_back(std::move(event));
}

void Outbox::detailsUpdated(const store::TaskCard& card) {
  add("task-card-details-updated", {{"cardId", card.id}, {"boardId", card.boardId}});
}

void Outbox::send() {
  for (const auto& event : events_) realtime::publishToOrg(s_, orgId_, event);
  // Clearing the queue makes a second send publish nothing again.
  events_.clear();
}

}  // namespace corvane::chat_api::tasks
