#pragma once

// Tables of requests against a TestServer, and a capture of what the service
// publishes on one topic of its event bus.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support.hpp"
#include "events/bus.hpp"

namespace corvane::testing {

struct Case {
  std::string name;
  std::string method;
  std::string target;
  std::string token;
  std::optional<nlohmann::json> body;
  int status;
  // Runs on the answer's body when the status matched.
  std::function<void(const nlohmann::json&)> check = nullptr;
};

// Every refusal also carries an "error" text.
inline void runCases(TestServer& server, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = server.call(c.method, c.target, c.body, c.token);
    EXPECT_EQ(res.status, c.status) << res.body;
    auto body = res.json();
    if (res.status >= 400) {
      EXPECT_TRUE(body.contains("error")) << res.body;
    }
    if (c.check && res.status == c.status) c.check(body);
  }
}

// Collects the events published on `topic` while it lives.
class BusCapture {
 public:
  BusCapture(TestServer& server, const std::string& topic) : bus_(server.services().bus) {
    id_ = bus_.subscribe(topic, [this](const std::string&, const nlohmann::json& event) {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    });
  }
  ~BusCapture() { bus_.unsubscribe(id_); }
  BusCapture(const BusCapture&) = delete;
  BusCapture& operator=(const BusCapture&) = delete;

  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  events::Bus& bus_;
  events::SubscriptionId id_{};
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

}  // namespace corvane::testing
