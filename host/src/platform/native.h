#pragma once
// The system facilities behind the native services, one set per platform.
#include <filesystem>
#include <optional>
#include <string>

#include "core/native_services.h"
#include "core/recorder/audio.h"
#include "core/result.h"
#include "core/updater/install.h"

namespace corvane::platform {

// Opens addresses and reveals files with the desktop's default handlers.
OpenerFacilities opener_facilities();

// System notifications under the application's name.
Notifier notifier(const std::string& app_name);

// The default input device.
recorder::OpenCapture microphone();

// Swaps two folders in one step where the file system allows it.
Result<Unit> exchange_directories(const std::filesystem::path& staged, const std::filesystem::path& installed);

// The argument that starts the executable as the administrator's install step.
inline constexpr const char* kInstallHelperFlag = "--install-update";

// Installs the checked release folder `staged` over `installed` by running
// `helper` (the application's own executable inside `installed`) through
// pkexec; a clear error when pkexec is missing or the rights are refused.
Result<Unit> install_with_admin_rights(const std::filesystem::path& helper, const std::filesystem::path& staged,
                                       const std::filesystem::path& installed);

// When started as the install step: does it and answers the exit code.
std::optional<int> run_install_helper(int argc, char** argv);

// The running executable's absolute path.
std::filesystem::path executable_path();

}  // namespace corvane::platform
