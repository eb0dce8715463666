/*
 * Reads and writes everything attached to a task card: labels, checklists and their items, file
 * attachments, comments and the activity log. Reads come back as JSON arrays of camel-case
 * records; cardDetails gathers all of them with one query per kind (two for checklists). Inserts
 * create their ids with util::newId and stamp created and updated times with the caller's `now`;
 * new checklists and items go one kTaskPositionStep after the current maximum position. The
 * lookups labelBoard, checklistCard, checklistItemCard, labelName and fileName return one owning
 * id or name, or nullopt when the row is missing.
 */
#include "store/tasks_details.hpp"

#include <map>

#include "util/ids.hpp"

namespace corvane::store {

using nlohmann::json;

namespace {

// A NULL column becomes JSON null rather than an empty string.
json textOrNull(const db::Statement& st, int col) { return st.isNull(col) ? json(nullptr) : json(st.text(col)); }

// Aliased as "l" so the same prefix works both alone and joined with task_card_labels.
constexpr const char* kLabelColumns =
    "SELECT l.id, l.board_id, l.name, l.color, l.created_by, l.created_at, l.updated_at FROM task_labels l ";

// Indexes follow kLabelColumns; only created_by is treated as nullable.
json labelFromRow(const db::Statement& st) {
  return json{{"id", st.text(0)},         {"boardId", st.text(1)},      {"name", st.text(2)},
              {"color", st.text(3)},      {"createdBy", textOrNull(st, 4)}, {"createdAt", st.integer(5)},
              {"updatedAt", st.integer(6)}};
}

// `sql` must have exactly one placeholder, which is bound to `key`. No matching labels gives an
// empty array.
json labelsOf(db::Connection& conn, const std::string& sql, const std::string& key) {
  auto st = conn.prepare(sql);
  st.bindAll(key);
  json out = json::array();
  while (st.step()) out.push_back(labelFromRow(st));
  return out;
}

// Builds the checklists first, each with an empty "items" array. A second query then fills the
// items in, with indexById mapping a checklist id to its place in `out`. Because the items are
// read in (position, id) order across the whole card, each checklist's items also end up in that
// order.
json checklistsOf(db::Connection& conn, const std::string& cardId) {
  json out = json::array();
  std::map<std::string, std::size_t> indexById;
  auto lists = conn.prepare(
      "SELECT id, card_id, title, position, created_by, created_at, updated_at FROM task_checklists "
      "WHERE card_id = ? ORDER BY position, id");
  lists.bindAll(cardId);
  while (lists.step()) {
    // Recorded before push_back, while out.size() is still the index the new element will take.
    indexById[lists.text(0)] = out.size();
    out.push_back(json{{"id", lists.text(0)},
                       {"cardId", lists.text(1)},
                       {"title", lists.text(2)},
                       {"position", lists.real(3)},
                       {"createdBy", textOrNull(lists, 4)},
                       {"createdAt", lists.integer(5)},
                       {"updatedAt", lists.integer(6)},
                       {"items", json::array()}});
  }
  auto items = conn.prepare(
      "SELECT i.id, i.checklist_id, i.text, i.checked, i.position, i.created_by, i.created_at, i.updated_at "
      "FROM task_checklist_items i JOIN task_checklists c ON c.id = i.checklist_id "
      "WHERE c.card_id = ? ORDER BY i.position, i.id");
  items.bindAll(cardId);
  while (items.step()) {
    auto it = indexById.find(items.text(1));
    // Skips an item whose checklist was not in the first result, rather than creating an entry for
    // it.
    if (it == indexById.end()) continue;
    // The stored integer becomes a JSON boolean: any non-zero value is true.
    out[it->second]["items"].push_back(json{{"id", items.text(0)},
                                            {"checklistId", items.text(1)},
                                            {"text", items.text(2)},
                                            {"checked", items.integer(3) != 0},
                                            {"position", items.real(4)},
                                            {"createdBy", textOrNull(items, 5)},
                                            {"createdAt", items.integer(6)},
                                            {"updatedAt", items.integer(7)}});
  }
  return out;
}

// Only files linked through task_card_attachments are listed, in attach order. The storage key
// goes out as "key" and the file's created_at as "uploadedAt".
json attachmentsOf(db::Connection& conn, const std::string& cardId) {
  auto st = conn.prepare(
      "SELECT f.id, f.storage_key, f.url, f.name, f.size, f.content_type, f.bucket, f.created_at, "
      "f.uploaded_by, f.transcoded_url, f.transcoded_content_type, f.transcode_status, f.transcode_error "
      "FROM task_card_attachments a JOIN files f ON f.id = a.file_id "
      "WHERE a.card_id = ? ORDER BY a.attached_at, f.id");
  st.bindAll(cardId);
  json out = json::array();
  while (st.step()) {
    out.push_back(json{{"id", st.text(0)},
                       {"key", st.text(1)},
                       {"url", textOrNull(st, 2)},
                       {"name", st.text(3)},
                       {"size", st.integer(4)},
                       {"contentType", st.text(5)},
                       {"bucket", textOrNull(st, 6)},
                       {"uploadedAt", st.integer(7)},
                       {"uploadedBy", textOrNull(st, 8)},
                       {"transcodedUrl", textOrNull(st, 9)},
                       {"transcodedContentType", textOrNull(st, 10)},
                       {"transcodeStatus", textOrNull(st, 11)},
                       {"transcodeError", textOrNull(st, 12)}});
  }
  return out;
}

// Newest first; id DESC settles ties on created_at.
json commentsOf(db::Connection& conn, const std::string& cardId) {
  auto st = conn.prepare(
      "SELECT id, card_id, body, created_by, created_at, updated_at FROM task_card_comments "
      "WHERE card_id = ? ORDER BY created_at DESC, id DESC");
  st.bindAll(cardId);
  json out = json::array();
  while (st.step()) {
    out.push_back(json{{"id", st.text(0)},
                       {"cardId", st.text(1)},
                       {"body", st.text(2)},
                       {"createdBy", textOrNull(st, 3)},
                       {"createdAt", st.integer(4)},
                       {"updatedAt", st.integer(5)}});
  }
  return out;
}

json activitiesOf(db::Connection& conn, const std::string& cardId) {
  // rowid breaks ties between entries written in the same millisecond.
  auto st = conn.prepare(
      "SELECT id, created_by, created_at, message FROM task_card_activities "
      "WHERE card_id = ? ORDER BY created_at DESC, rowid DESC");
  st.bindAll(cardId);
  json out = json::array();
  while (st.step()) {
    out.push_back(json{{"id", st.text(0)},
                       {"createdBy", textOrNull(st, 1)},
                       {"createdAt", st.integer(2)},
                       {"message", st.text(3)}});
  }
  return out;
}

// Returns column 0 of the first row, or nullopt when the query finds none.
std::optional<std::string> oneText(db::Connection& conn, const char* sql, const std::string& key) {
  auto st = conn.prepare(sql);
  st.bindAll(key);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

// MAX over no rows gives a NULL row, which maps to the first step. Example: an existing maximum of
// 2048 gives 3072, and an empty card or checklist gives 1024.
double nextPosition(db::Connection& conn, const char* sql, const std::string& key) {
  auto st = conn.prepare(sql);
  st.bindAll(key);
  if (!st.step() || st.isNull(0)) return kTaskPositionStep;
  return st.real(0) + kTaskPositionStep;
}

}  // namespace

// "labels" are the card's own labels in the order they were added. "availableLabels" are all
// labels of the card's board, whether or not the card has them. The remaining four keys come from
// the helpers above, each an array that may be empty.
json cardDetails(db::Connection& conn, const TaskCard& card) {
  return json{
      {"labels", labelsOf(conn,
                          std::string(kLabelColumns) +
                              "JOIN task_card_labels cl ON cl.label_id = l.id WHERE cl.card_id = ? "
                              "ORDER BY cl.added_at, l.id",
                          card.id)},
      {"availableLabels",
       labelsOf(conn, std::string(kLabelColumns) + "WHERE l.board_id = ? ORDER BY l.created_at, l.id", card.boardId)},
      {"checklists", checklistsOf(conn, card.id)},
      {"attachments", attachmentsOf(conn, card.id)},
      {"comments", commentsOf(conn, card.id)},
      {"activities", activitiesOf(conn, card.id)},
  };
}

std::optional<std::string> labelBoard(db::Connection& conn, const std::string& labelId) {
  return oneText(conn, "SELECT board_id FROM task_labels WHERE id = ?", labelId);
}

std::optional<std::string> checklistCard(db::Connection& conn, const std::string& checklistId) {
  return oneText(conn, "SELECT card_id FROM task_checklists WHERE id = ?", checklistId);
}

// Resolves an item to its checklist and then to that checklist's card; nullopt when either row is
// missing.
std::optional<std::string> checklistItemCard(db::Connection& conn, const std::string& itemId) {
  return oneText(conn,
                 "SELECT c.card_id FROM task_checklist_items i JOIN task_checklists c ON c.id = i.checklist_id "
                 "WHERE i.id = ?",
                 itemId);
}

// Returns the card id and the author, which may be NULL.
std::optional<TaskComment> findComment(db::Connection& conn, const std::string& commentId) {
  auto st = conn.prepare("SELECT card_id, created_by FROM task_card_comments WHERE id = ?");
  st.bindAll(commentId);
  if (!st.step()) return std::nullopt;
  return TaskComment{st.text(0), st.optionalText(1)};
}

// created_at and updated_at both start at `now`; returns the new id.
std::string insertLabel(db::Connection& conn, const NewLabel& label, std::int64_t now) {
  auto id = util::newId();
  conn.prepare(
          "INSERT INTO task_labels (id, board_id, name, color, created_by, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll(id, label.boardId, label.name, label.color, label.createdBy, now, now)
      .run();
  return id;
}

// OR IGNORE makes a rejected insert a silent no-op, so false means a constraint turned the row
// away, for example a pair that is already present.
bool addCardLabel(db::Connection& conn, const std::string& cardId, const std::string& labelId,
                  std::int64_t now) {
  conn.prepare("INSERT OR IGNORE INTO task_card_labels (card_id, label_id, added_at) VALUES (?, ?, ?)")
      .bindAll(cardId, labelId, now)
      .run();
  return conn.changes() > 0;
}

bool removeCardLabel(db::Connection& conn, const std::string& cardId, const std::string& labelId) {
  conn.prepare("DELETE FROM task_card_labels WHERE card_id = ? AND label_id = ?").bindAll(cardId, labelId).run();
  return conn.changes() > 0;
}

std::optional<std::string> labelName(db::Connection& conn, const std::string& labelId) {
  return oneText(conn, "SELECT name FROM task_labels WHERE id = ?", labelId);
}

// Appends after the card's current highest checklist position.
std::string insertChecklist(db::Connection& conn, const std::string& cardId, const std::string& title,
                            const std::string& userId, std::int64_t now) {
  auto id = util::newId();
  double position = nextPosition(conn, "SELECT MAX(position) FROM task_checklists WHERE card_id = ?", cardId);
  conn.prepare(
          "INSERT INTO task_checklists (id, card_id, title, position, created_by, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bindAll(id, cardId, title, db::Real{position}, userId, now, now)
      .run();
  return id;
}

void renameChecklist(db::Connection& conn, const std::string& checklistId, const std::string& title,
                     std::int64_t now) {
  conn.prepare("UPDATE task_checklists SET title = ?, updated_at = ? WHERE id = ?")
      .bindAll(title, now, checklistId)
      .run();
}

void deleteChecklist(db::Connection& conn, const std::string& checklistId) {
  conn.prepare("DELETE FROM task_checklists WHERE id = ?").bindAll(checklistId).run();
}

std::string insertChecklistItem(db::Connection& conn, const std::string& checklistId,
                                const std::string& text, const std::string& userId, std::int64_t now) {
  auto id = util::newId();
  double position =
      nextPosition(conn, "SELECT MAX(position) FROM task_checklist_items WHERE checklist_id = ?", checklistId);
  conn.prepare(
          "INSERT INTO task_checklist_items (id, checklist_id, text, checked, position, created_by, "
          "created_at, updated_at) VALUES (?, ?, ?, 0, ?, ?, ?, ?)")
      .bindAll(id, checklistId, text, db::Real{position}, userId, now, now)
      .run();
  return id;
}

// COALESCE keeps the stored text or checked value when its bound parameter is NULL. updated_at is
// set even when neither field is given.
void updateChecklistItem(db::Connection& conn, const std::string& itemId,
                         const std::optional<std::string>& text, std::optional<bool> checked,
                         std::int64_t now) {
  conn.prepare(
          "UPDATE task_checklist_items SET text = COALESCE(?, text), checked = COALESCE(?, checked), "
          "updated_at = ? WHERE id = ?")
      .bindAll(text, checked, now, itemId)
      .run();
}

void deleteChecklistItem(db::Connection& conn, const std::string& itemId) {
  conn.prepare("DELETE FROM task_checklist_items WHERE id = ?").bindAll(itemId).run();
}

void insertComment(db::Connection& conn, const std::string& cardId, const std::string& body,
                   const std::string& userId, std::int64_t now) {
  conn.prepare(
          "INSERT INTO task_card_comments (id, card_id, body, created_by, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(util::newId(), cardId, body, userId, now, now)
      .run();
}

void deleteComment(db::Connection& conn, const std::string& commentId) {
  conn.prepare("DELETE FROM task_card_comments WHERE id = ?").bindAll(commentId).run();
}

void addActivity(db::Connection& conn, const std::string& cardId, const std::string& userId,
                 const std::string& message, std::int64_t now) {
  conn.prepare(
          "INSERT INTO task_card_activities (id, card_id, created_by, created_at, message) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(util::newId(), cardId, userId, now, message)
      .run();
}

// OR REPLACE means a conflicting earlier row is replaced, not kept alongside.
void recordCardUpload(db::Connection& conn, const std::string& fileId, const std::string& cardId) {
  conn.prepare("INSERT OR REPLACE INTO task_card_uploads (file_id, card_id) VALUES (?, ?)")
      .bindAll(fileId, cardId)
      .run();
}

// A row exists only when the file is recorded as uploaded for this card, was uploaded by this user
// and belongs to no message; anything else is NotUploadedHere. The EXISTS subquery checks
// attachment to any card, not only this one, so a file already attached elsewhere reports
// AlreadyAttached.
AttachCheck checkAttachable(db::Connection& conn, const std::string& cardId, const std::string& fileId,
                            const std::string& userId) {
  auto st = conn.prepare(
      "SELECT EXISTS (SELECT 1 FROM task_card_attachments a WHERE a.file_id = f.id) "
      "FROM files f JOIN task_card_uploads u ON u.file_id = f.id "
      "WHERE f.id = ? AND u.card_id = ? AND f.uploaded_by = ? AND f.message_id IS NULL");
  st.bindAll(fileId, cardId, userId);
  if (!st.step()) return AttachCheck::NotUploadedHere;
  return st.integer(0) != 0 ? AttachCheck::AlreadyAttached : AttachCheck::Ok;
}

// A plain INSERT with no checks of its own; checkAttachable is what reports whether the file
// qualifies.
void attachFile(db::Connection& conn, const std::string& cardId, const std::string& fileId,
                std::int64_t now) {
  conn.prepare("INSERT INTO task_card_attachments (file_id, card_id, attached_at) VALUES (?, ?, ?)")
      .bindAll(fileId, cardId, now)
      .run();
}

// false when the file was not attached to this card.
bool detachFile(db::Connection& conn, const std::string& cardId, const std::string& fileId) {
  conn.prepare("DELETE FROM task_card_attachments WHERE card_id = ? AND file_id = ?").bindAll(cardId, fileId).run();
  return conn.changes() > 0;
}

std::optional<std::string> fileName(db::Connection& conn, const std::string& fileId) {
  return oneText(conn, "SELECT name FROM files WHERE id = ?", fileId);
}

}  // namespace corvane::store
