#pragma once

// What the HTTP side calls to reach live sockets. Every function may be called
// from any thread, but never while holding the database lock
// (services.db.lock()): several of them read the database themselves.
// Events are JSON records with a "type"; they go out exactly as given.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {
struct Services;
}

namespace corvane::realtime {

// To every socket that joined the channel (e.g. "message-edited",
// "reaction-toggled", "thread-added", "message-pinned", "call-started").
void publishToChannel(app::Services& s, const std::string& channelId, const nlohmann::json& event);

// To every socket whose session is bound to the organization (e.g. a new
// channel, "channel-deleted", "task-..." board changes).
void publishToOrg(app::Services& s, const std::string& orgId, const nlohmann::json& event);

// To every socket of one user (e.g. "channel-membership-added", "notification").
void publishToUser(app::Services& s, const std::string& userId, const nlohmann::json& event);

// A message was stored (call after the transaction committed). Sends
// {"type":"message","channelId","message"} to the sockets that joined the
// channel, and {"type":"unread-count-update","channelId","unreadCount",
// "lastMessageSeq"} to every other user who may read the channel, with that
// user's own count. `message` is the wire record; its "message_seq" is used
// as lastMessageSeq when present.
void notifyNewMessage(app::Services& s, const std::string& channelId, const nlohmann::json& message,
                      const std::string& senderId);

// The user is no longer a member of `orgId` (call after the membership row is
// gone). Their sockets bound to it stop receiving the workspace's and its
// channels' events before this returns, then receive "workspace-access-revoked"
// with a replacement token for their next workspace (or none) and close with
// 4003.
void notifyWorkspaceAccessRevoked(app::Services& s, const std::string& orgId,
                                  const std::string& userId);

// The user may no longer read the channel: they left or were removed from a
// private channel or direct conversation, or the channel is gone (call after
// the change is committed). Before this returns, every socket of theirs stops
// receiving the channel's events, and a join racing it is checked again. Does
// nothing while the user may still read it (e.g. after leaving a public
// channel). Sends nothing to the client; tell it what changed separately.
void revokeChannelAccess(app::Services& s, const std::string& channelId, const std::string& userId);

// The user joined `orgId` or their role there changed:
// "workspace-membership-changed" {orgId, role} to all of their sockets.
void notifyMembershipChanged(app::Services& s, const std::string& orgId, const std::string& userId,
                             const std::string& role);

struct PresenceEntry {
  std::string userId;
  std::string presence;                  // "online", "away" or "offline"
  std::optional<std::int64_t> lastSeenAt;  // ms since the epoch; none if never seen
};

// The current presence of each user, in the order given (for POST
// /presence/query and user profiles). Users never seen are "offline".
std::vector<PresenceEntry> presenceOf(app::Services& s, const std::vector<std::string>& userIds);

}  // namespace corvane::realtime
