#include "realtime/publish.hpp"

#include "app/services.hpp"
#include "realtime/hub.hpp"
#include "realtime/revocation.hpp"
#include "store/channel_access.hpp"
#include "store/messages.hpp"
#include "store/read_state.hpp"

namespace corvane::realtime {

using nlohmann::json;

void publishToChannel(app::Services& s, const std::string& channelId, const json& event) {
  s.bus.publish(events::channelTopic(channelId), event);
}

void publishToOrg(app::Services& s, const std::string& orgId, const json& event) {
  s.bus.publish(events::orgTopic(orgId), event);
}

void publishToUser(app::Services& s, const std::string& userId, const json& event) {
  s.bus.publish(events::userTopic(userId), event);
}

namespace {
std::optional<std::int64_t> seqOf(const json& message) {
  auto it = message.find("message_seq");
  if (it == message.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  return std::nullopt;
}
}  // namespace

void notifyNewMessage(app::Services& s, const std::string& channelId, const json& message,
                      const std::string& senderId) {
  publishToChannel(s, channelId, {{"type", "message"}, {"channelId", channelId}, {"message", message}});

  std::vector<store::UnreadEntry> readers;
  std::int64_t seq = 0;
  {
    auto conn = s.db.lock();
    auto channel = store::findChannel(*conn, channelId);
    if (!channel) return;
    readers = store::unreadForReaders(*conn, *channel, senderId);
    seq = seqOf(message).value_or(store::latestSeq(*conn, channelId).value_or(0));
  }
  for (const auto& r : readers) {
    publishToUser(s, r.userId,
                  {{"type", "unread-count-update"},
                   {"channelId", channelId},
                   {"unreadCount", r.unreadCount},
                   {"lastMessageSeq", seq}});
  }
}

void notifyWorkspaceAccessRevoked(app::Services& s, const std::string& orgId, const std::string& userId) {
  publishToUser(s, userId, workspaceAccessRevokedEvent(s, orgId, userId));
}

void revokeChannelAccess(app::Services& s, const std::string& channelId, const std::string& userId) {
  {
    auto conn = s.db.lock();
    auto channel = store::findChannel(*conn, channelId);
    // Leaving a public channel leaves it readable: nothing ends.
    if (channel && store::mayRead(*conn, *channel, userId)) return;
  }
  publishToUser(s, userId, {{"type", kChannelAccessRevoked}, {"channelId", channelId}});
}

void notifyMembershipChanged(app::Services& s, const std::string& orgId, const std::string& userId,
                             const std::string& role) {
  publishToUser(s, userId, {{"type", "workspace-membership-changed"}, {"orgId", orgId}, {"role", role}});
}

std::vector<PresenceEntry> presenceOf(app::Services& s, const std::vector<std::string>& userIds) {
  std::vector<PresenceEntry> out;
  out.reserve(userIds.size());
  for (const auto& id : userIds) {
    out.push_back({id, std::string(presenceName(s.presence.presenceOf(id))), s.presence.lastSeenAt(id)});
  }
  return out;
}

}  // namespace corvane::realtime
