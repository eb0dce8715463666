#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace corvane::events {

// Topic names. Realtime connections subscribe to the topics of their user,
// their organization and the channels they joined.
std::string channelTopic(std::string_view channelId);
std::string orgTopic(std::string_view orgId);
std::string userTopic(std::string_view userId);

using SubscriptionId = std::uint64_t;
using Listener = std::function<void(const std::string& topic, const nlohmann::json& event)>;

// In-process publish/subscribe between the HTTP handlers and the realtime
// connections. Listeners run on the publishing thread, after the bus lock is
// released, so a listener may subscribe or unsubscribe; it must not block.
class Bus {
 public:
  SubscriptionId subscribe(const std::string& topic, Listener listener);
  void unsubscribe(SubscriptionId id);
  // Returns how many listeners received the event.
  std::size_t publish(const std::string& topic, const nlohmann::json& event);

 private:
  struct Entry {
    std::string topic;
    std::shared_ptr<Listener> listener;
  };
  std::mutex mutex_;
  SubscriptionId next_ = 1;
  std::multimap<std::string, SubscriptionId, std::less<>> byTopic_;
  std::map<SubscriptionId, Entry> entries_;
};

}  // namespace corvane::events
