#pragma once
// Events from services to the page (e.g. download progress). The platform
// sets the target once the web view exists; events before that are dropped.
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace corvane {

class PageEvents {
 public:
  using Target = std::function<void(const std::string& name, const nlohmann::json& detail)>;

  void set_target(Target target) {
    std::lock_guard lock(mutex_);
    target_ = std::move(target);
  }
  // Safe from any thread.
  void emit(const std::string& name, const nlohmann::json& detail) {
    std::lock_guard lock(mutex_);
    if (target_) target_(name, detail);
  }

 private:
  std::mutex mutex_;
  Target target_;
};

}  // namespace corvane
