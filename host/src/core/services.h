#pragma once
// Native services reachable through the bridge, registered and initialised in
// a fixed order.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/logger.h"
#include "core/result.h"

namespace corvane {

using Reply = std::function<void(Result<nlohmann::json>)>;

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view plugin() const = 0;  // the namespace in "plugin:<name>|<command>"
  virtual std::string_view title() const = 0;   // e.g. "updater service"
  virtual Result<Unit> init(Logger&) { return Unit{}; }
  // Answers exactly once through `reply`, possibly later and from another thread.
  virtual void handle(std::string_view command, const nlohmann::json& args, Reply reply) = 0;
  // The page that called the service is gone (reloaded, navigated, closed):
  // whatever it started and can no longer finish ends here. Called on the main thread.
  virtual void page_ended() {}
};

class ServiceRegistry {
 public:
  void add(std::unique_ptr<Service> service);
  // Initialises in registration order; stops at the first failure.
  Result<Unit> init_all(Logger& log);
  Service* find(std::string_view plugin) const;
  void page_ended();
  std::vector<std::string> order() const;

 private:
  std::vector<std::unique_ptr<Service>> services_;
};

struct LoggingOptions {
  std::filesystem::path log_dir;
  std::string file_name;  // "<product>.log"
  std::uintmax_t max_file_bytes = 40000;
  // Receives every record for the web view; may be called from any thread.
  std::function<void(const LogRecord&)> forward_to_webview;
};

// Owns the host's log outputs. Offers no command to the interface.
class LoggingService final : public Service {
 public:
  explicit LoggingService(LoggingOptions options) : options_(std::move(options)) {}
  std::string_view plugin() const override { return "log"; }
  std::string_view title() const override { return "logging service"; }
  Result<Unit> init(Logger& log) override;
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

 private:
  LoggingOptions options_;
};


}  // namespace corvane
