#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace corvane::http {

// What a matching fault rule does to one request.
struct Fault {
  std::optional<int> status;  // answer with this status instead of handling
  std::chrono::milliseconds delay{0};
};

struct FaultRule {
  std::string path;                   // exact request path, without query
  std::optional<Method> method;       // any method when absent
  std::optional<int> status;
  std::chrono::milliseconds delay{0};
  int remaining = 1;                  // requests still to affect
};

// Test-only rules that make the next matching requests fail or stall, so the
// interface's retry and error paths can be driven against the real service.
class FaultInjector {
 public:
  void add(FaultRule rule);
  void clear();
  // Consumes one use of the first rule matching the request.
  std::optional<Fault> take(const Request& req);

  // Parses the body of POST "/__test/faults"; throws HttpError(400).
  static FaultRule parseRule(const nlohmann::json& body);

 private:
  std::mutex mutex_;
  std::vector<FaultRule> rules_;
};

}  // namespace corvane::http
