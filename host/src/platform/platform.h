#pragma once
// What each platform backend provides. Everything else in the host is shared.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/app_config.h"
#include "core/asset_server.h"
#include "core/bridge.h"
#include "core/logger.h"
#include "core/native_services.h"
#include "core/page_events.h"
#include "core/page_state.h"
#include "core/result.h"

namespace corvane::platform {

struct AppDirs {
  std::filesystem::path data_dir;   // web view storage (local storage, cookies, ...)
  std::filesystem::path cache_dir;  // web view caches
  std::filesystem::path log_dir;    // Corvane.log
};

// Per-user folders named after the bundle identifier.
AppDirs app_dirs(const std::string& identifier);

// Hands log records to the web view once it exists; records before that are dropped.
class LogRelay {
 public:
  void set_target(std::function<void(const LogRecord&)> target) {
    std::lock_guard lock(mutex_);
    target_ = std::move(target);
  }
  void forward(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    if (target_) target_(record);
  }

 private:
  std::mutex mutex_;
  std::function<void(const LogRecord&)> target_;
};

struct RunOptions {
  std::string start_path;   // path of the first document, e.g. "/index.html"
  std::string test_script;  // test-only: async function body run after the first load; result logged
  bool test_script_each_load = false;  // test-only: run it after every main-frame load, given `load` (1, 2, ...)
  bool mock_capture = false;  // test-only: WebKit's own fake camera and microphone instead of the devices
};

struct HostParts {
  const AppConfig& config;
  const AppDirs& dirs;
  Bridge& bridge;
  const AssetServer& assets;
  Logger& log;
  LogRelay& relay;
  PageEvents& events;
  ProcessControl& process;
  NotificationService& notifications;    // backs the page's own Notification interface
  PageState& page_state;                 // session storage and cookies kept across restarts
  std::filesystem::path recordings_dir;  // the only folder served to the page as files
  // Hands an address to the system's default handler (the opener service).
  std::function<void(const std::string& url)> open_outside;
  // The interface's document ended (reload, navigation, window closed).
  std::function<void()> page_ended;
};

// Creates the window and web view and runs the event loop until the app quits.
Result<Unit> run(HostParts parts, const RunOptions& options);

}  // namespace corvane::platform
