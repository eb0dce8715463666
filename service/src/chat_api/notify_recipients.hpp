#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.hpp"
#include "chat_api/activity.hpp"
#include "db/database.hpp"

namespace corvane::chat_api {

// Why a person hears of a message, strongest first.
enum class NotifyReason { DirectMessage, Mention, Channel, Here, ThreadReply };

// A message or thread reply that was just stored.
struct NotifySource {
  std::string channelId;
  std::string authorId;
  std::string html;
  std::string messageId;                      // the message, or for a reply its thread's parent
  std::optional<std::string> replyId;         // set for a thread reply
  bool hasFiles = false;
};

struct NotifyRecipient {
  std::string userId;
  NotifyReason reason = NotifyReason::Mention;
};

// Everyone a stored text concerns, once each with their strongest reason, in
// user id order: the other members of a direct conversation; a mentioned user
// who may read the channel; every reader for "@channel", the readers online
// now for "@here"; the parent's author and earlier repliers for a thread
// reply. Never the author. Statuses are not consulted (see below).
std::vector<NotifyRecipient> textRecipients(db::Connection& conn, const NotifySource& source,
                                            const OnlineCheck& isOnline);

// A notification waiting for its transaction to commit.
struct PendingNotification {
  std::string userId;
  std::string orgId;
  nlohmann::json event;
};

// The "notification" events for a stored text (call inside the transaction
// that stored it): textRecipients() minus those whose workspace status
// pauses notifications.
std::vector<PendingNotification> prepareNotifications(db::Connection& conn, const NotifySource& source,
                                                      const OnlineCheck& isOnline);

// Sends them (after the commit; the caller must not hold the database lock).
// Each reaches only its recipient's sockets bound to the notification's workspace.
void sendNotifications(app::Services& services, const std::vector<PendingNotification>& notifications);

// What a notification says of a message: its plain text, at most 200
// characters and then "…"; "Sent a file" when it has no text but files.
std::string notificationBody(std::string_view html, bool hasFiles);

}  // namespace corvane::chat_api
