#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.hpp"
#include "db/database.hpp"
#include "http/router.hpp"
#include "store/tasks.hpp"
#include "util/text.hpp"

// What the task board routes share: who is calling, the input rules, the
// access checks and the events to send once the database lock is released.
namespace corvane::chat_api::tasks {

inline constexpr std::size_t kMaxBoardName = 120;
inline constexpr std::size_t kMaxListName = 120;
inline constexpr std::size_t kMaxCardTitle = 500;
inline constexpr std::size_t kMaxChecklistTitle = 500;
inline constexpr std::size_t kMaxItemText = 500;
inline constexpr std::size_t kMaxLabelName = 120;
inline constexpr std::size_t kMaxCommentChars = 20000;
inline constexpr std::size_t kMaxDescriptionChars = 100000;

// The six colours a label may have.
bool isLabelColor(std::string_view color);

struct TaskCaller {
  std::string userId;
  std::string orgId;
};
// Bearer token bound to an organization the caller still belongs to.
TaskCaller taskCaller(http::RequestContext& ctx, app::Services& s);

using util::trimmed;
inline std::size_t characterCount(std::string_view text) { return util::utf8Length(text); }
// The trimmed text of `key`; 400 "{what} is required" when missing or blank,
// "{what} is too long" above `maxChars`.
std::string requireName(const nlohmann::json& body, std::string_view key, const std::string& what,
                        std::size_t maxChars);
// `position` as a finite number; 400 otherwise.
double requirePosition(const nlohmann::json& body);
// The text a reader would see of an HTML fragment: tags dropped, "&nbsp;" a
// space, ends trimmed.
std::string visibleText(std::string_view html);

// Each finds the item and checks that it belongs to the caller's workspace;
// 404 when it does not exist or lies in another workspace.
store::TaskBoard requireBoard(db::Connection& conn, const TaskCaller& caller, const std::string& boardId);
store::TaskList requireList(db::Connection& conn, const TaskCaller& caller, const std::string& listId);
store::TaskCard requireCard(db::Connection& conn, const TaskCaller& caller, const std::string& cardId);

// Events gathered under the database lock and sent after it is released.
class Outbox {
 public:
  Outbox(app::Services& s, std::string orgId, std::string actorId)
      : s_(s), orgId_(std::move(orgId)), actorId_(std::move(actorId)) {}
  // Adds "type" and "actorId" to `event`.
  void add(const std::string& type, nlohmann::json event);
  void detailsUpdated(const store::TaskCard& card);
  void send();

 private:
  app::Services& s_;
  std::string orgId_;
  std::string actorId_;
  std::vector<nlohmann::json> events_;
};

// One change to the task data by `caller`: `change(conn, out)` runs under the
// database lock in one transaction and gathers its events in `out`, which are
// sent after the lock is released, and only when the change went through.
// Returns what `change` returns.
template <class Change>
auto runTaskChange(app::Services& s, const TaskCaller& caller, Change&& change) {
  Outbox out(s, caller.orgId, caller.userId);
  auto result = [&] {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    auto value = change(*conn, out);
    tx.commit();
    return value;
  }();
  out.send();
  return result;
}

}  // namespace corvane::chat_api::tasks
