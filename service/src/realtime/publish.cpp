#include "realtime/publish.hpp"

#include "app/services.hpp"
#include "realtime/read_state.hpp"
#include "realtime/revocation.hpp"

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

  std::vector<UnreadEntry> readers;
  std::int64_t seq = 0;
  {
    auto conn = s.db.lock();
    auto channel = findChannel(*conn, channelId);
    if (!channel) return;
    readers = unreadForReaders(*conn, *channel, senderId);
    seq = seqOf(message).value_or(latestSeq(*conn, channelId));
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
