#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "store/tasks.hpp"

// What a card holds beyond its own fields: labels, checklists, comments,
// activity and attached files.
namespace corvane::store {

// {"labels","availableLabels","checklists","attachments","comments","activities"};
// comments and activities newest first.
nlohmann::json cardDetails(db::Connection& conn, const TaskCard& card);

// The card's board of a details item, for access checks; none when the item
// does not exist.
std::optional<std::string> labelBoard(db::Connection& conn, const std::string& labelId);
std::optional<std::string> checklistCard(db::Connection& conn, const std::string& checklistId);
std::optional<std::string> checklistItemCard(db::Connection& conn, const std::string& itemId);

struct TaskComment {
  std::string cardId;
  std::optional<std::string> createdBy;
};
std::optional<TaskComment> findComment(db::Connection& conn, const std::string& commentId);

struct NewLabel {
  std::string boardId;
  std::string name;
  std::string color;
  std::string createdBy;
};
std::string insertLabel(db::Connection& conn, const NewLabel& label, std::int64_t now);
// False when the card already has the label.
bool addCardLabel(db::Connection& conn, const std::string& cardId, const std::string& labelId,
                  std::int64_t now);
bool removeCardLabel(db::Connection& conn, const std::string& cardId, const std::string& labelId);
std::optional<std::string> labelName(db::Connection& conn, const std::string& labelId);

// New checklists and items go after the last of their siblings.
std::string insertChecklist(db::Connection& conn, const std::string& cardId, const std::string& title,
                            const std::string& userId, std::int64_t now);
void renameChecklist(db::Connection& conn, const std::string& checklistId, const std::string& title,
                     std::int64_t now);
void deleteChecklist(db::Connection& conn, const std::string& checklistId);
std::string insertChecklistItem(db::Connection& conn, const std::string& checklistId,
                                const std::string& text, const std::string& userId, std::int64_t now);
void updateChecklistItem(db::Connection& conn, const std::string& itemId,
                         const std::optional<std::string>& text, std::optional<bool> checked,
                         std::int64_t now);
void deleteChecklistItem(db::Connection& conn, const std::string& itemId);

void insertComment(db::Connection& conn, const std::string& cardId, const std::string& body,
                   const std::string& userId, std::int64_t now);
void deleteComment(db::Connection& conn, const std::string& commentId);

void addActivity(db::Connection& conn, const std::string& cardId, const std::string& userId,
                 const std::string& message, std::int64_t now);

// A file uploaded with the kind "task-card" for `cardId`.
void recordCardUpload(db::Connection& conn, const std::string& fileId, const std::string& cardId);
enum class AttachCheck { Ok, NotUploadedHere, AlreadyAttached };
AttachCheck checkAttachable(db::Connection& conn, const std::string& cardId, const std::string& fileId,
                            const std::string& userId);
void attachFile(db::Connection& conn, const std::string& cardId, const std::string& fileId,
                std::int64_t now);
// False when the file was not attached to the card.
bool detachFile(db::Connection& conn, const std::string& cardId, const std::string& fileId);
std::optional<std::string> fileName(db::Connection& conn, const std::string& fileId);

}  // namespace corvane::store
