#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane::realtime {

enum class Presence { Online, Away, Offline };

std::string_view presenceName(Presence p);
// "online" or "away", as a heartbeat may say; none for anything else.
std::optional<Presence> heartbeatState(std::string_view text);

struct PresenceChange {
  std::string userId;
  Presence presence;
};

// Who is online, kept from the live sockets. A user is "online" while any
// socket of theirs says so, "away" while all of them say away, and stays as
// they were for a grace period after the last socket goes (a reload or a
// network blip should not flash "offline" to everybody); only expire() turns
// them "offline". Thread-safe; no I/O, so the timing lives with the caller.
class PresenceBoard {
 public:
  using Clock = std::chrono::system_clock;

  // A new socket of `userId`. Returns the change to announce, if any.
  std::optional<PresenceChange> connect(const std::string& userId, std::uint64_t socketId);
  std::optional<PresenceChange> heartbeat(const std::string& userId, std::uint64_t socketId,
                                          Presence state);
  // The socket is gone. With no socket left the user keeps their presence
  // until expire(); with others left they may go from online to away.
  std::optional<PresenceChange> disconnect(const std::string& userId, std::uint64_t socketId);
  // Called when the grace period after a disconnect has passed: "offline"
  // when the user still has no socket.
  std::optional<PresenceChange> expire(const std::string& userId);

  Presence presenceOf(const std::string& userId) const;
  // Milliseconds since the epoch of the user's last sign of life on a socket.
  std::optional<std::int64_t> lastSeenAt(const std::string& userId) const;

 private:
  struct UserState {
    std::map<std::uint64_t, Presence> sockets;
    Presence shown = Presence::Offline;
    std::optional<std::int64_t> lastSeenAt;
  };
  static Presence derive(const UserState& u);
  std::optional<PresenceChange> settle(const std::string& userId, UserState& u);
  static std::int64_t nowMs();

  mutable std::mutex mutex_;
  std::map<std::string, UserState, std::less<>> users_;
};

}  // namespace corvane::realtime
