#pragma once
#include <webkit2/webkit2.h>

#include <filesystem>

#include "core/asset_server.h"
#include "core/navigation.h"

namespace corvane::platform {

inline constexpr const char* kAppScheme = "corvane";

// Serves corvane://app/<path> from the asset table. The scheme is secure and
// CORS-enabled so the page may call the services over HTTP(S) and WebSocket.
void register_app_scheme(WebKitWebContext* context, const AssetServer& assets, Logger& log);

// Serves corvane-file://localhost/<percent-encoded absolute path>, but only
// regular files inside `folder`; anything else is answered "not found".
inline constexpr const char* kFileScheme = "corvane-file";
void register_file_scheme(WebKitWebContext* context, const std::filesystem::path& folder, Logger& log);

}  // namespace corvane::platform
