#include "realtime/presence_board.hpp"

namespace corvane::realtime {

std::string_view presenceName(Presence p) {
  switch (p) {
    case Presence::Online: return "online";
    case Presence::Away: return "away";
    case Presence::Offline: return "offline";
  }
  return "offline";
}

std::optional<Presence> heartbeatState(std::string_view text) {
  if (text == "online") return Presence::Online;
  if (text == "away") return Presence::Away;
  return std::nullopt;
}

std::int64_t PresenceBoard::nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

Presence PresenceBoard::derive(const UserState& u) {
  if (u.sockets.empty()) return u.shown;  // held until the grace period ends
  for (const auto& [id, p] : u.sockets) {
    if (p == Presence::Online) return Presence::Online;
  }
  return Presence::Away;
}

std::optional<PresenceChange> PresenceBoard::settle(const std::string& userId, UserState& u) {
  Presence next = derive(u);
  if (next == u.shown) return std::nullopt;
  u.shown = next;
  return PresenceChange{userId, next};
}

std::optional<PresenceChange> PresenceBoard::connect(const std::string& userId, std::uint64_t socketId) {
  std::lock_guard lock(mutex_);
  auto& u = users_[userId];
  u.sockets[socketId] = Presence::Online;
  u.lastSeenAt = nowMs();
  ++u.epoch;
  return settle(userId, u);
}

std::optional<PresenceChange> PresenceBoard::heartbeat(const std::string& userId, std::uint64_t socketId,
                                                       Presence state) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(userId);
  if (it == users_.end()) return std::nullopt;
  auto sock = it->second.sockets.find(socketId);
  if (sock == it->second.sockets.end()) return std::nullopt;
  sock->second = state;
  it->second.lastSeenAt = nowMs();
  return settle(userId, it->second);
}

PresenceBoard::Departure PresenceBoard::disconnect(const std::string& userId, std::uint64_t socketId) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(userId);
  if (it == users_.end()) return {};
  auto& u = it->second;
  if (u.sockets.erase(socketId) == 0) return {};
  u.lastSeenAt = nowMs();
  ++u.epoch;
  Departure d{settle(userId, u), std::nullopt};
  if (u.sockets.empty()) d.expiryTicket = u.epoch;
  return d;
}

std::optional<PresenceChange> PresenceBoard::expire(const std::string& userId, std::uint64_t ticket) {
  std::lock_guard lock(mutex_);
  auto it = users_.find(userId);
  if (it == users_.end() || !it->second.sockets.empty() || it->second.epoch != ticket) {
    return std::nullopt;
  }
  if (it->second.shown == Presence::Offline) return std::nullopt;
  it->second.shown = Presence::Offline;
  return PresenceChange{userId, Presence::Offline};
}

Presence PresenceBoard::presenceOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(userId);
  return it == users_.end() ? Presence::Offline : it->second.shown;
}

std::optional<std::int64_t> PresenceBoard::lastSeenAt(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  auto it = users_.find(userId);
  if (it == users_.end()) return std::nullopt;
  return it->second.lastSeenAt;
}

}  // namespace corvane::realtime
