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
  struct Departure {
    std::optional<PresenceChange> change;  // online -> away when other sockets remain
    // Set when that was the user's last socket: pass it to expire() once the
    // grace period has passed.
    std::optional<std::uint64_t> expiryTicket;
  };
  Departure disconnect(const std::string& userId, std::uint64_t socketId);
  // "offline" when the user has had no socket since the disconnect that gave
  // `ticket` (a later connect or disconnect makes the ticket stale).
  std::optional<PresenceChange> expire(const std::string& userId, std::uint64_t ticket);

  Presence presenceOf(const std::string& userId) const;
  // Milliseconds since the epoch of the user's last sign of life on a socket.
  std::optional<std::int64_t> lastSeenAt(const std::string& userId) const;

 private:
  struct UserState {
    std::map<std::uint64_t, Presence> sockets;
    Presence shown = Presence::Offline;
    std::optional<std::int64_t> lastSeenAt;
    std::uint64_t epoch = 0;  // raised by every connect and disconnect
  };
  static Presence derive(const UserState& u);
  std::optional<PresenceChange> settle(const std::string& userId, UserState& u);
  static std::int64_t nowMs();

  mutable std::mutex mutex_;
  std::map<std::string, UserState, std::less<>> users_;
};

}  // namespace corvane::realtime
