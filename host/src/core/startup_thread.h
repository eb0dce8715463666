#pragma once
// The configuration is built on its own thread with a large stack; the caller
// waits for it.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app_config.h"
#include "core/result.h"

namespace corvane {

inline constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

enum class StartupFailure { ThreadCreation, Panicked };

struct StartupError {
  StartupFailure kind;
  std::string message;
};

// Runs `build` on a thread with a `stack_bytes` stack and hands its result back.
// A thrown exception becomes StartupFailure::Panicked.
struct StartupOutcome {
  std::unique_ptr<AppConfig> config;  // set on success
  std::optional<StartupError> error;
};
StartupOutcome run_on_startup_thread(const std::function<AppConfig()>& build,
                                     std::size_t stack_bytes = kStartupStackBytes);

// As above, but ends the process the way a failed start must: the thread
// message with the system error, or one stderr line and exit status 101.
AppConfig build_config_or_exit(const std::function<AppConfig()>& build);

}  // namespace corvane
