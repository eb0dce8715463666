#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "events/bus.hpp"
#include "realtime/presence_board.hpp"

namespace corvane::app {
struct Services;
}

namespace corvane::realtime {

class Connection;

// Published on a user's topic by revokeChannelAccess() (publish.hpp); the hub
// acts on it and never sends it to a client.
inline constexpr const char* kChannelAccessRevoked = "channel-access-revoked";

struct Limits {
  // A socket whose unsent backlog passes either bound is dropped: a client
  // that cannot keep up must not make the service hold its events forever.
  std::size_t maxQueuedMessages = 1024;
  std::size_t maxQueuedBytes = 8 * 1024 * 1024;
  std::size_t maxFrameBytes = 64 * 1024;
  std::chrono::milliseconds authTimeout{15000};
  std::chrono::milliseconds presenceGrace{15000};
};

// The live sockets and their topics. Sockets attach to bus topics (their
// user, their organization, the channels they joined); the hub holds one bus
// subscription per topic in use and fans each event out, serialised once.
class Hub : public std::enable_shared_from_this<Hub> {
 public:
  Hub(app::Services& services, boost::asio::any_io_executor executor, Limits limits);
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  app::Services& services() { return services_; }
  Limits limits() const;
  void setLimits(const Limits& limits);

  void attach(const std::string& topic, const std::shared_ptr<Connection>& connection);
  // Like attach(), unless a revocation for the user (see userTopic) came since
  // `epoch` was read with revocationEpoch(): then nothing is attached and the
  // caller checks the user's access again.
  bool attachUnlessRevoked(const std::string& topic, const std::shared_ptr<Connection>& connection,
                           const std::string& userTopic, std::uint64_t epoch);
  std::uint64_t revocationEpoch(const std::string& userTopic) const;
  // Every topic of the socket (it closed).
  void detachAll(std::uint64_t connectionId);
  // The topics a socket is attached to, sorted.
  std::vector<std::string> topicsOf(std::uint64_t connectionId) const;

  // Presence of authenticated sockets; changes go to the user's organizations.
  void socketAuthenticated(const std::string& userId, std::uint64_t connectionId);
  void heartbeat(const std::string& userId, std::uint64_t connectionId, Presence state);
  void socketClosed(const std::string& userId, std::uint64_t connectionId);

  std::uint64_t nextConnectionId() { return ++lastConnectionId_; }
  void connectionOpened() { ++open_; }
  void connectionClosed() { --open_; }
  // Sockets accepted and not yet closed.
  std::size_t openConnections() const { return open_.load(); }

 private:
  struct Topic {
    events::SubscriptionId subscription = 0;
    std::map<std::uint64_t, std::weak_ptr<Connection>> connections;
  };

  void deliver(const std::string& topic, const nlohmann::json& event);
  void attachLocked(const std::string& topic, const std::shared_ptr<Connection>& connection);
  void detachLocked(const std::string& topic, std::uint64_t connectionId);
  // Revocations, published on the user's topic: the user's sockets stop
  // hearing the channel (or the workspace's channels and the workspace)
  // before the publisher goes on, so no later event can reach them.
  void endChannelAccess(const std::string& userTopic, const std::string& channelId);
  void endWorkspaceAccess(const std::string& userTopic, const std::string& orgId);
  void announce(const PresenceChange& change);

  app::Services& services_;
  boost::asio::any_io_executor executor_;
  mutable std::mutex mutex_;
  Limits limits_;
  std::unordered_map<std::string, Topic> topics_;
  std::unordered_map<std::uint64_t, std::set<std::string>> connectionTopics_;
  // Per user topic: raised by every revocation, read around join checks.
  std::unordered_map<std::string, std::uint64_t> revocations_;
  std::atomic<std::uint64_t> lastConnectionId_{0};
  std::atomic<std::size_t> open_{0};
};

}  // namespace corvane::realtime
