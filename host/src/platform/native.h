#pragma once
// The system facilities behind the native services, one set per platform.
#include <filesystem>
#include <string>

#include "core/native_services.h"
#include "core/recorder/audio.h"
#include "core/result.h"

namespace corvane::platform {

// Opens addresses and reveals files with the desktop's default handlers.
OpenerFacilities opener_facilities();

// System notifications under the application's name.
Notifier notifier(const std::string& app_name);

// The default input device.
recorder::OpenCapture microphone();

// Swaps two folders in one step where the file system allows it.
Result<Unit> exchange_directories(const std::filesystem::path& staged, const std::filesystem::path& installed);

// The running executable's absolute path.
std::filesystem::path executable_path();

}  // namespace corvane::platform
