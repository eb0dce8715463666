#include "realtime/hub.hpp"

#include <spdlog/spdlog.h>

#include <boost/asio/steady_timer.hpp>
#include <vector>

#include "app/services.hpp"
#include "realtime/connection.hpp"
#include "realtime/read_state.hpp"

namespace corvane::realtime {

namespace net = boost::asio;
using nlohmann::json;

Hub::Hub(app::Services& services, net::any_io_executor executor, Limits limits)
    : services_(services), executor_(std::move(executor)), limits_(limits) {}

Hub::~Hub() {
  std::lock_guard lock(mutex_);
  for (auto& [name, topic] : topics_) services_.bus.unsubscribe(topic.subscription);
}

Limits Hub::limits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

void Hub::setLimits(const Limits& limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
}

void Hub::attach(const std::string& topic, const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex_);
  auto& entry = topics_[topic];
  if (entry.subscription == 0) {
    // The bus calls listeners after releasing its own lock, so taking ours
    // inside deliver() cannot deadlock against this subscribe().
    entry.subscription = services_.bus.subscribe(
        topic, [weak = weak_from_this()](const std::string& t, const json& event) {
          if (auto self = weak.lock()) self->deliver(t, event);
        });
  }
  entry.connections[connection->id()] = connection;
}

void Hub::detach(const std::string& topic, std::uint64_t connectionId) {
  std::lock_guard lock(mutex_);
  auto it = topics_.find(topic);
  if (it == topics_.end()) return;
  it->second.connections.erase(connectionId);
  if (it->second.connections.empty()) {
    services_.bus.unsubscribe(it->second.subscription);
    topics_.erase(it);
  }
}

namespace {
// Events about the session itself: each socket decides what they mean for it.
bool isSessionControl(const json& event) {
  auto type = event.find("type");
  if (type == event.end() || !type->is_string()) return false;
  const auto& t = type->get_ref<const std::string&>();
  return t == "session-invalidated" || t == "workspace-access-revoked";
}
}  // namespace

void Hub::deliver(const std::string& topic, const json& event) {
  std::vector<std::weak_ptr<Connection>> targets;
  {
    std::lock_guard lock(mutex_);
    auto it = topics_.find(topic);
    if (it == topics_.end()) return;
    targets.reserve(it->second.connections.size());
    for (const auto& [id, weak] : it->second.connections) targets.push_back(weak);
  }
  // Sending happens outside the lock: a socket's send only queues (on its
  // own strand), but nothing here may wait on another socket.
  if (isSessionControl(event)) {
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
    orgs = orgsOf(*conn, change.userId);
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
    rememberLastSeen(*conn, userId, *seen);
  }
  if (departure.change) announce(*departure.change);
  if (!departure.expiryTicket) return;
  auto timer = std::make_shared<net::steady_timer>(executor_, limits().presenceGrace);
  timer->async_wait([weak = weak_from_this(), userId, ticket = *departure.expiryTicket,
                     timer](const boost::system::error_code& ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self) return;
    try {
      if (auto change = self->services_.presence.expire(userId, ticket)) self->announce(*change);
    } catch (const std::exception& e) {
      spdlog::warn("realtime: presence expiry failed: {}", e.what());
    }
  });
}

}  // namespace corvane::realtime
