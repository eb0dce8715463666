/*
 * Builds the one AppConfig the host starts from: a single main window opening index.html, the
 * updater endpoint and key taken from build-time macros, the default permission set, the asset
 * table and the in-window checkout pages.
 */
#include "core/app_config.h"

#include <algorithm>
#include <stdexcept>

#include "core/navigation.h"

namespace corvane {

AppConfig build_app_config(std::span<const EmbeddedAsset> assets) {
  const bool has_index = std::any_of(assets.begin(), assets.end(), [](const auto& a) { return a.key == "/index.html"; });
  // Checked first because the main window's document and the asset server's last fallback both
  // name the index document.
  if (!has_index) throw std::runtime_error("the asset table has no /index.html");

  WindowConfig main;
  main.label = "main";
  main.title = "Corvane";
  main.width = 1100;
  main.height = 900;
  main.document = "index.html";
  main.user_agent = kUserAgent;

  // Positional aggregate initialisation: the values must follow the order of AppConfig's fields.
  return AppConfig{
      "Corvane",
      "0.1.86",
      "com.corvane.desktop",
      {main},
      UpdaterSettings{std::string(CORVANE_MAIN_API_URL) +
                          "/api/desktop/update?current_version={{current_version}}&target={{target}}&arch={{arch}}",
                      CORVANE_UPDATER_PUBKEY},
      default_permission_set(),
      assets,
      {checkout_pages(CORVANE_MAIN_API_URL)},
  };
}

}  // namespace corvane
