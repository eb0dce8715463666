// Process entry: no arguments are read. Services are registered, the
// configuration is built on the start-up thread, then the platform runs.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/app_config.h"
#include "core/asset_server.h"
#include "core/bridge.h"
#include "core/services.h"
#include "core/startup_thread.h"
#include "platform/platform.h"

namespace {

constexpr const char* kIdentifier = "com.corvane.desktop";
constexpr const char* kLogFileName = "Corvane.log";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

int main() {
  using namespace corvane;
  Logger log;
  platform::LogRelay relay;
  const auto dirs = platform::app_dirs(kIdentifier);

  ServiceRegistry services;
  register_default_services(services, log,
                            LoggingOptions{dirs.log_dir, kLogFileName, 40000,
                                           [&relay](const LogRecord& record) { relay.forward(record); }});

  const AppConfig config = build_config_or_exit([] { return build_app_config(embedded_assets()); });

  if (auto started = services.init_all(log); !started) {
    std::fprintf(stderr, "error while running the application: %s\n", started.error().c_str());
    return 1;
  }
  log.info("corvane", config.product_name + " " + config.version + " starting; data in " + dirs.data_dir.string() +
                          ", log in " + dirs.log_dir.string());

  const AssetServer assets(config.assets, log);
  Bridge bridge(config.permissions, services, log);

  platform::RunOptions options;
  options.start_path = "/" + config.windows.front().document;
  // Test hooks: a route to open instead of the index document, and a script to run once loaded.
  if (const auto path = env("CORVANE_START_PATH"); path.starts_with("/")) options.start_path = path;
  options.test_script = env("CORVANE_TEST_SCRIPT");

  auto ran = platform::run({config, dirs, bridge, assets, log, relay}, options);
  relay.set_target(nullptr);
  if (!ran) {
    std::fprintf(stderr, "error while running the application: %s\n", ran.error().c_str());
    return 1;
  }
  return 0;
}
