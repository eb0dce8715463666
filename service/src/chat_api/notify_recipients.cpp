/*
 * Works out who should hear of a stored message and builds the realtime notification events for
 * them. textRecipients collects users from direct-conversation membership, mentions, @channel,
 * @here and thread followers, and keeps each user's strongest reason. prepareNotifications drops
 * users whose notifications are paused and gives every remaining user the same event.
 * sendNotifications publishes the events one by one. Preparation reads the database and sending
 * does not, so they are separate calls.
 */
#include "chat_api/notify_recipients.hpp"

#include <algorithm>
#include <map>

#include "realtime/publish.hpp"
#include "store/activity.hpp"
#include "store/channel_access.hpp"
#include "store/notify_targets.hpp"

namespace corvane::chat_api {

namespace {

// Counted in UTF-8 code points, not bytes.
constexpr std::size_t kBodyCharacters = 200;

// UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each code point once.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string notificationBody(std::string_view html, bool hasFiles) {
  auto text = plainText(html);
  // Empty text on a message with files reads "Sent a file"; with neither, the body is empty.
  if (text.empty()) return hasFiles ? "Sent a file" : "";
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isContinuationByte(text[i])) continue;
    // Reached on the lead byte of the 201st code point, so cutting at i never splits a character.
    // With 205 ASCII characters, at i=200 the text becomes the first 200 plus "…", after trailing
    // spaces are removed. Exactly 200 code points come back unchanged.
    if (characters == kBodyCharacters) {
      text.resize(i);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text + "\u2026";
    }
    ++characters;
  }
  return text;
}

std::vector<NotifyRecipient> textRecipients(db::Connection& conn, const NotifySource& source,
                                            const OnlineCheck& isOnline) {
  auto channel = store::findChannel(conn, source.channelId);
  auto readers = store::channelReaders(conn, source.channelId);
  // A missing channel or reader list yields no recipients rather than an error.
  if (!channel || !readers) return {};
  std::map<std::string, NotifyReason> best;
  auto offer = [&](const std::string& userId, NotifyReason reason) {
    // Skips the author and anyone not among the channel's readers, then keeps the lowest enum
    // value; NotifyReason is declared strongest first, so Mention beats Channel for the same user.
    if (userId == source.authorId) return;
    if (std::find(readers->userIds.begin(), readers->userIds.end(), userId) == readers->userIds.end()) return;
    auto [it, added] = best.emplace(userId, reason);
    if (!added && reason < it->second) it->second = reason;
  };

  if (channel->isDm) {
    for (const auto& id : readers->userIds) offer(id, NotifyReason::DirectMessage);
  }
  auto mentions = mentionTargets(source.html);
  for (const auto& id : mentions.userIds) offer(id, NotifyReason::Mention);
  for (const auto& id : readers->userIds) {
    if (mentions.channel) offer(id, NotifyReason::Channel);
    // Without an isOnline check, @here adds nobody.
    if (mentions.here && isOnline && isOnline(id)) offer(id, NotifyReason::Here);
  }
  if (source.replyId) {
    for (const auto& id : store::threadFollowers(conn, source.messageId, *source.replyId)) {
      offer(id, NotifyReason::ThreadReply);
    }
  }

  std::vector<NotifyRecipient> out;
  out.reserve(best.size());
  // best is a std::map, so recipients come out sorted by user id.
  for (const auto& [userId, reason] : best) out.push_back({userId, reason});
  return out;
}

std::vector<PendingNotification> prepareNotifications(db::Connection& conn, const NotifySource& source,
                                                      const OnlineCheck& isOnline) {
  auto recipients = textRecipients(conn, source, isOnline);
  if (recipients.empty()) return {};
  // The channel is read again for its orgId and DM flag.
  auto channel = store::findChannel(conn, source.channelId);
  if (!channel) return {};
  std::vector<std::string> ids;
  for (const auto& r : recipients) ids.push_back(r.userId);
  const auto paused = store::pausedAmong(conn, channel->orgId, ids);

  const auto sender = store::fullNameOf(conn, source.authorId);
  const auto name = store::channelNameOf(conn, source.channelId).value_or("");
  // In a direct message the title is just the sender's name; a reply reads "<sender> replied in
  // #<name>", anything else "<sender> in #<name>".
  std::string title = channel->isDm       ? sender
                      : source.replyId    ? sender + " replied in #" + name
                                          : sender + " in #" + name;
  nlohmann::json event = {{"type", "notification"},
                          {"title", title},
                          {"body", notificationBody(source.html, source.hasFiles)},
                          {"channelId", source.channelId},
                          {"orgId", channel->orgId},
                          {"messageId", source.messageId}};
  std::vector<PendingNotification> out;
  for (const auto& r : recipients) {
    // Paused users are dropped here, after textRecipients has already chosen their reason.
    if (std::find(paused.begin(), paused.end(), r.userId) != paused.end()) continue;
    out.push_back({r.userId, channel->orgId, event});
  }
  return out;
}

void sendNotifications(app::Services& services, const std::vector<PendingNotification>& notifications) {
  for (const auto& n : notifications) realtime::publishToUser(services, n.userId, n.event);
}

}  // namespace corvane::chat_api
