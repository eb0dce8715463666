#include <cstdlib>

#include "platform/platform.h"

namespace corvane::platform {
namespace {

// XDG base directory: the variable when it holds an absolute path, else the default under $HOME.
std::filesystem::path xdg_dir(const char* variable, const char* fallback_under_home) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/tmp") / fallback_under_home;
}

}  // namespace

AppDirs app_dirs(const std::string& identifier) {
  return AppDirs{
      xdg_dir("XDG_DATA_HOME", ".local/share") / identifier,
      xdg_dir("XDG_CACHE_HOME", ".cache") / identifier,
      xdg_dir("XDG_STATE_HOME", ".local/state") / identifier / "logs",
  };
}

}  // namespace corvane::platform
