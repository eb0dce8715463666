/*
 * Keeps subscriptions in two indexes under one mutex: entries_ maps each id to its topic and a
 * shared listener, and byTopic_ maps each topic to its ids, so subscribe and unsubscribe must
 * change both together. Publishing copies the matching listener pointers under the lock and calls
 * them after releasing it, so a listener that unsubscribes itself still finishes on its copy.
 */
#include "events/bus.hpp"

#include <spdlog/spdlog.h>

#include <vector>

namespace corvane::events {

std::string channelTopic(std::string_view id) { return "channel:" + std::string(id); }
std::string orgTopic(std::string_view id) { return "org:" + std::string(id); }
std::string userTopic(std::string_view id) { return "user:" + std::string(id); }

SubscriptionId Bus::subscribe(const std::string& topic, Listener listener) {
  std::lock_guard lock(mutex_);
  SubscriptionId id = next_++;
  entries_.emplace(id, Entry{topic, std::make_shared<Listener>(std::move(listener))});
  byTopic_.emplace(topic, id);
  return id;
}

void Bus::unsubscribe(SubscriptionId id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  // An unknown or already removed id is ignored.
  if (it == entries_.end()) return;
  // Several ids can share a topic, so the range is searched for this id alone.
  auto [b, e] = byTopic_.equal_range(it->second.topic);
  for (auto t = b; t != e; ++t) {
    if (t->second == id) {
      byTopic_.erase(t);
      break;
    }
  }
  entries_.erase(it);
}

std::size_t Bus::publish(const std::string& topic, const nlohmann::json& event) {
  std::vector<std::shared_ptr<Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    auto [b, e] = byTopic_.equal_range(topic);
    for (auto t = b; t != e; ++t) targets.push_back(entries_.at(t->second).listener);
  }
  for (const auto& l : targets) {
    try {
      (*l)(topic, event);
    } catch (const std::exception& ex) {
      spdlog::warn("event listener on {} failed: {}", topic, ex.what());
    }
  }
  // Counts every listener called, including those whose exception was caught and logged.
  return targets.size();
}

}  // namespace corvane::events
