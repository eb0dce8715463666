#pragma once
// Calls a native service and waits for its answer, which may arrive on one of
// the service's worker threads.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services.h"

namespace corvane::test {

inline Result<nlohmann::json> call_service(Service& service, std::string_view command,
                                           const nlohmann::json& args = nlohmann::json::object()) {
  std::optional<Result<nlohmann::json>> answer;
  std::mutex m;
  std::condition_variable cv;
  service.handle(command, args, [&](Result<nlohmann::json> r) {
    std::lock_guard lock(m);
    answer = std::move(r);
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

}  // namespace corvane::test
