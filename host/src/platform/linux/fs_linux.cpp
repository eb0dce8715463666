// Folder exchange and the executable's location on Linux.
#include <fcntl.h>
#include <linux/limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/native.h"

namespace corvane::platform {

Result<Unit> exchange_directories(const std::filesystem::path& staged, const std::filesystem::path& installed) {
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return Unit{};
  if (errno != EINVAL && errno != ENOSYS) {
    return Error{"the application folder cannot be replaced: " + std::string(std::strerror(errno))};
  }
  // File systems without an atomic exchange: two renames, undone if the second fails.
  const auto aside = staged.string() + ".previous";
  if (::rename(installed.c_str(), aside.c_str()) != 0) {
    return Error{"the application folder cannot be replaced: " + std::string(std::strerror(errno))};
  }
  if (::rename(staged.c_str(), installed.c_str()) != 0) {
    const int failed = errno;
    ::rename(aside.c_str(), installed.c_str());
    return Error{"the application folder cannot be replaced: " + std::string(std::strerror(failed))};
  }
  // Where the caller cleans up; if this fails the old copy only stays beside it.
  (void)::rename(aside.c_str(), staged.c_str());
  return Unit{};
}

std::filesystem::path executable_path() {
  char buffer[PATH_MAX];
  const auto n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace corvane::platform
