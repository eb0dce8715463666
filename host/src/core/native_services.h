#pragma once
// The notification, opener and process services. What they do on the system
// is handed in by the platform, so the rules here stay platform-free.
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/page_events.h"
#include "core/services.h"
#include "core/worker.h"

namespace corvane {

// --- notifications -----------------------------------------------------------

struct Notice {
  std::string title;
  std::string body;  // plain text: the platform escapes it for servers that read markup
  // The person clicked the notification (its "default" action); called on
  // the platform's main thread, at most once. May be empty.
  std::function<void()> clicked;
};

struct Notifier {
  // Whether the system can show notifications at all.
  std::function<bool()> available;
  std::function<Result<Unit>(Notice notice)> show;
};

// The page event a click on a notification sent with `notify` dispatches:
// {"action": "click", "data": <the notification's data record>}.
inline constexpr const char* kNotificationEventName = "corvane:notification";

class NotificationService final : public Service {
 public:
  // Without `events`, clicks reach nobody but the presenter.
  NotificationService(Notifier notifier, Logger& log, PageEvents* events = nullptr)
      : notifier_(std::move(notifier)), log_(log), events_(events) {}
  std::string_view plugin() const override { return "notification"; }
  std::string_view title() const override { return "notification service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

  // "granted" or "denied". The desktop has no per-application permission to
  // ask for: the answer is whether notifications can be shown.
  std::string permission() const;
  // Shows on the service's worker; `done` gets the outcome.
  void send(Notice notice, std::function<void(Result<Unit>)> done);
  // How the platform brings its window forward when a notification is clicked.
  void set_presenter(std::function<void()> present) {
    std::lock_guard lock(mutex_);
    present_ = std::move(present);
  }
  void present() const {
    std::function<void()> present;
    {
      std::lock_guard lock(mutex_);
      present = present_;
    }
    if (present) present();
  }

 private:
  Notifier notifier_;
  Logger& log_;
  PageEvents* events_;
  mutable std::mutex mutex_;
  std::function<void()> present_;
  Worker worker_;
};

// --- opener ------------------------------------------------------------------

struct OpenerFacilities {
  std::function<Result<Unit>(const std::string& url)> open_url;
  std::function<Result<Unit>(const std::filesystem::path& item)> reveal_item;
};

// Only these leave the window for the system's default handler.
bool is_openable_url(std::string_view url);

class OpenerService final : public Service {
 public:
  OpenerService(OpenerFacilities facilities, Logger& log) : facilities_(std::move(facilities)), log_(log) {}
  std::string_view plugin() const override { return "opener"; }
  std::string_view title() const override { return "opener service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

 private:
  OpenerFacilities facilities_;
  Logger& log_;
  Worker worker_;
};

// --- process -----------------------------------------------------------------

// What the process does once the event loop has ended.
class ProcessControl {
 public:
  enum class Ending { Quit, Exit, Restart };

  // The platform's way to end its event loop; callable from any thread.
  void set_quit(std::function<void()> quit) {
    std::lock_guard lock(mutex_);
    quit_ = std::move(quit);
  }
  void request(Ending ending, int code = 0) {
    std::function<void()> quit;
    {
      std::lock_guard lock(mutex_);
      if (ending_ == Ending::Quit) {
        ending_ = ending;
        code_ = code;
      }
      quit = quit_;
    }
    if (quit) quit();
  }
  Ending ending() const {
    std::lock_guard lock(mutex_);
    return ending_;
  }
  int code() const {
    std::lock_guard lock(mutex_);
    return code_;
  }

 private:
  mutable std::mutex mutex_;
  std::function<void()> quit_;
  Ending ending_ = Ending::Quit;
  int code_ = 0;
};

class ProcessService final : public Service {
 public:
  ProcessService(ProcessControl& control, Logger& log) : control_(control), log_(log) {}
  std::string_view plugin() const override { return "process"; }
  std::string_view title() const override { return "process service"; }
  void handle(std::string_view command, const nlohmann::json& args, Reply reply) override;

 private:
  ProcessControl& control_;
  Logger& log_;
};

// Starts `executable` as a new, independent process with this environment.
Result<Unit> spawn_detached(const std::filesystem::path& executable);

}  // namespace corvane
