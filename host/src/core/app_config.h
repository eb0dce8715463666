#pragma once
// The host's compiled-in configuration, materialised once at start.
#include <span>
#include <string>
#include <vector>

#include "core/asset_table.h"
#include "core/permissions.h"

namespace corvane {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;   // initial inner size, logical pixels
  int height = 0;
  bool resizable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool closable = true;
  bool decorations = true;
  bool centered = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  std::string document;    // asset table path of the first page
  std::string user_agent;  // sent on every request of the web view
};

struct UpdaterSettings {
  std::string endpoint;    // with {{current_version}}, {{target}} and {{arch}} placeholders
  std::string public_key;  // Base64 of the minisign public key file
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  UpdaterSettings updater;
  PermissionSet permissions;
  std::span<const EmbeddedAsset> assets;
  // Pages of other programs that may replace the interface in the window (see
  // decide_main_frame): the service's payment checkout, which comes back to
  // the interface's own "/payment-verification".
  std::vector<std::string> in_window_pages;
};

inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 "
    "Safari/605.1.15";

// Builds the configuration; throws if the embedded data is unusable (no index document).
AppConfig build_app_config(std::span<const EmbeddedAsset> assets);

}  // namespace corvane
