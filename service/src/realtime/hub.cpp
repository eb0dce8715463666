/*
 * Fans bus events out to sockets by topic. topics_ maps each topic to its connections and to the
 * one bus subscription it holds while it has any, and connectionTopics_ is the reverse map.
 * attachLocked and detachLocked keep the two maps in step, and mutex_ guards them. Bus events
 * enter through deliver(), which first turns revocation events into detachments and a bumped
 * per-user revocation epoch, then hands the event to each target's send() or control() outside the
 * lock. Presence changes are published as presence-batch events to each workspace the user belongs
 * to.
 */
#include "realtime/hub.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/steady_timer.hpp>
#include <vector>

#include "app/services.hpp"
#include "realtime/connection.hpp"
#include "store/orgs.hpp"
#include "store/profiles.hpp"

namespace corvane::realtime {

namespace net = boost::asio;
using nlohmann::json;

Hub::Hub(app::Services& services, net::any_io_executor executor, Limits limits)
    : services_(services), executor_(std::move(executor)), limits_(limits) {}

Hub::~Hub() {
  std::lock_guard lock(mutex_);
  // Ends the bus subscription of each topic still held.
  for (auto& [name, topic] : topics_) services_.bus.unsubscribe(topic.subscription);
}

Limits Hub::limits() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers keep a consistent snapshot even if setLimits runs meanwhile.
  return limits_;
}

void Hub::setLimits(const Limits& limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
}

void Hub::attach(const std::string& topic, const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex_);
  attachLocked(topic, connection);
}

bool Hub::attachUnlessRevoked(const std::string& topic, const std::shared_ptr<Connection>& connection,
                              const std::string& userTopic, std::uint64_t epoch) {
  std::lock_guard lock(mutex_);
  auto it = revocations_.find(userTopic);
  // A user who was never revoked counts as epoch 0, matching revocationEpoch(). A changed epoch
  // means a revocation came after the caller's check.
  if ((it == revocations_.end() ? 0 : it->second) != epoch) return false;
  attachLocked(topic, connection);
  return true;
}

std::uint64_t Hub::revocationEpoch(const std::string& userTopic) const {
  std::lock_guard lock(mutex_);
  auto it = revocations_.find(userTopic);
  return it == revocations_.end() ? 0 : it->second;
}

void Hub::attachLocked(const std::string& topic, const std::shared_ptr<Connection>& connection) {
  auto& entry = topics_[topic];
  // A zero subscription marks an entry that operator[] has just created, so the bus subscription
  // is made once per entry.
  if (entry.subscription == 0) {
    // The bus calls listeners after releasing its own lock, so taking ours
    // inside deliver() cannot deadlock against this subscribe().
    entry.subscription = services_.bus.subscribe(
        topic, [weak = weak_from_this()](const std::string& t, const json& event) {
          // The listener holds the hub weakly, so an event that arrives after the hub is gone is
          // ignored.
          if (auto self = weak.lock()) self->deliver(t, event);
        });
  }
  // Attaching the same connection to a topic twice overwrites its entry, so it still receives each
  // event once.
  entry.connections[connection->id()] = connection;
  connectionTopics_[connection->id()].insert(topic);
}

void Hub::detachLocked(const std::string& topic, std::uint64_t connectionId) {
  if (auto c = connectionTopics_.find(connectionId); c != connectionTopics_.end()) {
    c->second.erase(topic);
    if (c->second.empty()) connectionTopics_.erase(c);
  }
  auto it = topics_.find(topic);
  if (it == topics_.end()) return;
  it->second.connections.erase(connectionId);
  // The last connection's departure ends the bus subscription and removes the topic, so topics_
  // holds only topics with listeners.
  if (it->second.connections.empty()) {
    services_.bus.unsubscribe(it->second.subscription);
    topics_.erase(it);
  }
}

void Hub::detachAll(std::uint64_t connectionId) {
  std::lock_guard lock(mutex_);
  auto c = connectionTopics_.find(connectionId);
  if (c == connectionTopics_.end()) return;
  // Copied because detachLocked erases from this set while the loop walks it.
  const auto topics = c->second;
  for (const auto& topic : topics) detachLocked(topic, connectionId);
}

std::vector<std::string> Hub::topicsOf(std::uint64_t connectionId) const {
  std::lock_guard lock(mutex_);
  auto c = connectionTopics_.find(connectionId);
  if (c == connectionTopics_.end()) return {};
  return {c->second.begin(), c->second.end()};
}

namespace {

std::string stringOf(const json& event, const char* field) {
  auto it = event.find(field);
  return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Events about the session itself: each socket decides what they mean for it.
bool isSessionControl(const std::string& type) {
  return type == "session-invalidated" || type == "workspace-access-revoked";
}

// True when the topic starts with what channelTopic gives for an empty id.
bool isChannelTopic(const std::string& topic) { return topic.rfind(events::channelTopic(""), 0) == 0; }

}  // namespace

void Hub::endChannelAccess(const std::string& userTopic, const std::string& channelId) {
  const auto channel = events::channelTopic(channelId);
  std::lock_guard lock(mutex_);
  // Bumped even when no socket is attached, so a join in progress for this user fails its epoch
  // check.
  ++revocations_[userTopic];
  auto user = topics_.find(userTopic);
  if (user == topics_.end()) return;
  std::vector<std::uint64_t> ids;
  for (const auto& [id, weak] : user->second.connections) ids.push_back(id);
  for (auto id : ids) detachLocked(channel, id);
}

void Hub::endWorkspaceAccess(const std::string& userTopic, const std::string& orgId) {
  const auto org = events::orgTopic(orgId);
  std::lock_guard lock(mutex_);
  ++revocations_[userTopic];
  auto user = topics_.find(userTopic);
  auto workspace = topics_.find(org);
  if (user == topics_.end() || workspace == topics_.end()) return;
  // Only the sockets bound to that workspace: the same user's sessions in
  // other workspaces keep theirs.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, weak] : user->second.connections) {
    // Keeps only connections in both the user topic and the workspace topic, that is, this user's
    // sessions in that workspace.
    if (workspace->second.connections.count(id)) ids.push_back(id);
  }
  for (auto id : ids) {
    auto c = connectionTopics_.find(id);
    if (c == connectionTopics_.end()) continue;
    const auto topics = c->second;
    for (const auto& topic : topics) {
      // The user topic is kept, so the socket still receives the revocation event that deliver()
      // forwards next.
      if (topic == org || isChannelTopic(topic)) detachLocked(topic, id);
    }
  }
}

void Hub::deliver(const std::string& topic, const json& event) {
  const auto type = stringOf(event, "type");
  // Channel revocations are handled here and never forwarded to clients.
  if (type == kChannelAccessRevoked) return endChannelAccess(topic, stringOf(event, "channelId"));
  // No return here: after detaching, the event continues below and reaches the user's sockets as a
  // session control event.
  if (type == "workspace-access-revoked") endWorkspaceAccess(topic, stringOf(event, "orgId"));

  std::vector<std::weak_ptr<Connection>> targets;
  {
    std::lock_guard lock(mutex_);
    auto it = topics_.find(topic);
    if (it == topics_.end()) return;
    // A notification belongs to one workspace: the user's sockets bound to
    // another one never show it.
    const Topic* workspace = nullptr;
    if (type == "notification") {
      auto bound = topics_.find(events::orgTopic(stringOf(event, "orgId")));
      // With no socket on that workspace, nobody shows the notification. Example: socket 7 is on
      // workspace A and socket 9 on B, so a notification for A on the user topic goes to 7 only.
      if (bound == topics_.end()) return;
      workspace = &bound->second;
    }
    targets.reserve(it->second.connections.size());
    for (const auto& [id, weak] : it->second.connections) {
      if (!workspace || workspace->connections.count(id) != 0) targets.push_back(weak);
    }
  }
  // Sending happens outside the lock: a socket's send only queues (on its
  // own strand), but nothing here may wait on another socket.
  if (isSessionControl(type)) {
    // One shared copy of the event serves every target, and the text below is likewise serialized
    // once.
    auto shared = std::make_shared<const json>(event);
    for (const auto& weak : targets) {
      if (auto c = weak.lock()) c->control(shared);
    }
    return;
  }
  auto text = std::make_shared<const std::string>(event.dump());
  for (const auto& weak : targets) {
    if (auto c = weak.lock()) c->send(text);
  }
}

void Hub::announce(const PresenceChange& change) {
  std::vector<std::string> orgs;
  {
    auto conn = services_.db.lock();
    // The membership query runs under the database lock, which is released before publishing.
    for (const auto& m : store::membershipsOf(*conn, change.userId)) orgs.push_back(m.org.id);
  }
  json event = {{"type", "presence-batch"},
                {"users", json::array({{{"userId", change.userId}, {"presence", presenceName(change.presence)}}})}};
  for (const auto& org : orgs) services_.bus.publish(events::orgTopic(org), event);
}

void Hub::socketAuthenticated(const std::string& userId, std::uint64_t connectionId) {
  if (auto change = services_.presence.connect(userId, connectionId)) announce(*change);
}

void Hub::heartbeat(const std::string& userId, std::uint64_t connectionId, Presence state) {
  if (auto change = services_.presence.heartbeat(userId, connectionId, state)) announce(*change);
}

void Hub::socketClosed(const std::string& userId, std::uint64_t connectionId) {
  auto departure = services_.presence.disconnect(userId, connectionId);
  if (auto seen = services_.presence.lastSeenAt(userId)) {
    auto conn = services_.db.lock();
    store::rememberLastSeen(*conn, userId, *seen);
  }
  if (departure.change) announce(*departure.change);
  if (!departure.expiryTicket) return;
  // A departure with an expiry ticket starts a grace timer, which stays alive through the shared
  // pointer captured in its own handler.
  auto timer = std::make_shared<net::steady_timer>(executor_, limits().presenceGrace);
  timer->async_wait([weak = weak_from_this(), userId, ticket = *departure.expiryTicket,
                     timer](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    try {
      // The change is announced, and onUserGone called if it is set, only when expire() reports a
      // change.
      if (auto change = self->services_.presence.expire(userId, ticket)) {
        self->announce(*change);
        if (self->services_.onUserGone) self->services_.onUserGone(userId);
      }
    } catch (const std::exception& e) {
      spdlog::warn("realtime: presence expiry failed: {}", e.what());
    }
  });
}

}  // namespace corvane::realtime
