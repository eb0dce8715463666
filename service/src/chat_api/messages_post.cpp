/*
 * Stores a new message and carries out its effects. Within one locked transaction it runs the
 * optional check, inserts the message and lets the optional extension replace the wire record. For
 * a message with an author it also records activity, prepares notifications and updates the
 * author's last-seen time. After commit it announces the message and delivers the prepared
 * notifications.
 */
#include "chat_api/messages_post.hpp"

#include "chat_api/activity.hpp"
#include "chat_api/notify_recipients.hpp"
#include "realtime/publish.hpp"
#include "store/profiles.hpp"

namespace corvane::chat_api {

nlohmann::json postMessage(app::Services& services, const store::NewMessage& message,
                           const PostCheck& check, const PostExtension& extend) {
  nlohmann::json wire;
  std::vector<PendingNotification> notices;
  {
    auto conn = services.db.lock();
    db::Transaction tx(*conn);
    // A check that throws leaves the transaction uncommitted, so nothing is stored.
    if (check) check(*conn);
    wire = store::insertMessage(*conn, message);
    // The extension's result replaces the wire record, so it is what gets announced and returned.
    if (extend) wire = extend(*conn, wire);
    // A message without an author skips activity, notifications and the last-seen update.
    if (message.userId) {
      recordTextActivity(*conn,
                         {message.channelId, "message", wire.at("id"), wire.at("id"), std::nullopt,
                          *message.userId, message.text, message.createdAt},
                         [&services](const std::string& userId) {
                           // Whether a user is online is asked of the presence board at the moment
                           // each user is checked.
                           return services.presence.presenceOf(userId) == realtime::Presence::Online;
                         });
      notices = prepareNotifications(*conn,
                                     {message.channelId, *message.userId, message.text, wire.at("id"),
                                      std::nullopt, !message.attachmentIds.empty()},
                                     [&services](const std::string& userId) {
                                       return services.presence.presenceOf(userId) == realtime::Presence::Online;
                                     });
      store::rememberLastSeen(*conn, *message.userId, message.createdAt);
    }
    tx.commit();
  }
  // After the lock is gone: the realtime side reads the database itself.
  realtime::notifyNewMessage(services, message.channelId, wire, message.userId.value_or(""));
  // Notifications prepared inside the transaction are sent only now, after the lock is released.
  sendNotifications(services, notices);
  return wire;
}

}  // namespace corvane::chat_api
