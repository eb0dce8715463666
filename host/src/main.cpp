// Process entry: services are registered, the configuration is built on the
// start-up thread, then the platform runs. The one argument ever read starts
// the administrator's install step of an update instead (pkexec runs it).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/app_config.h"
#include "core/asset_server.h"
#include "core/bridge.h"
#include "core/default_services.h"
#include "core/navigation.h"
#include "core/startup_thread.h"
#include "core/updater/http_fetch.h"
#include "platform/native.h"
#include "platform/platform.h"

namespace {

constexpr const char* kIdentifier = "com.corvane.desktop";
constexpr const char* kLogFileName = "Corvane.log";

#ifdef CORVANE_TEST_HOOKS
// Test builds only: whoever sets the environment of a release build must not
// be able to swap the update key or endpoint or run a script with the bridge.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  if (const auto helper = platform::run_install_helper(argc, argv)) return *helper;
  updater::http_global_init();
  Logger log;
  platform::LogRelay relay;
  PageEvents events;
  ProcessControl process;
  const auto dirs = platform::app_dirs(kIdentifier);
  const auto executable = platform::executable_path();

  const AppConfig config = build_config_or_exit([] {
    auto built = build_app_config(embedded_assets());
#ifdef CORVANE_TEST_VERSION
    // Only in the builds that play a newer release (the update test, the demo's update).
    built.version = CORVANE_TEST_VERSION;
#endif
#ifdef CORVANE_TEST_HOOKS
    // The checkout pages of the service a test runs (the interface's build names its address).
    if (const auto service = env("CORVANE_TEST_MAIN_API_URL"); !service.empty()) {
      built.in_window_pages = {checkout_pages(service)};
    }
#endif
    return built;
  });

  // The release endpoint and its key are build settings; test builds let tests point them elsewhere.
  updater::UpdaterOptions updater{config.updater.endpoint,
                                  config.updater.public_key,
                                  config.version,
                                  "linux",
                                  updater::build_arch(),
                                  executable.parent_path(),
                                  executable.filename().string(),
                                  platform::exchange_directories,
                                  [executable](const std::filesystem::path& staged, const std::filesystem::path& app) {
                                    return platform::install_with_admin_rights(executable, staged, app);
                                  }};
#ifdef CORVANE_TEST_HOOKS
  if (const auto endpoint = env("CORVANE_UPDATE_ENDPOINT"); !endpoint.empty()) updater.endpoint = endpoint;
  if (const auto key = env("CORVANE_UPDATE_PUBKEY"); !key.empty()) updater.public_key = key;
#endif

  const auto recordings = dirs.data_dir / "mic-recorder";
  ServiceRegistry services;
  register_default_services(services, log,
                            NativeParts{std::move(updater), recordings, platform::microphone(),
                                        platform::opener_facilities(), platform::notifier(config.product_name)},
                            events, process,
                            LoggingOptions{dirs.log_dir, kLogFileName, 40000,
                                           [&relay](const LogRecord& record) { relay.forward(record); }});

  if (auto started = services.init_all(log); !started) {
    std::fprintf(stderr, "error while running the application: %s\n", started.error().c_str());
    return 1;
  }
  log.info("corvane", config.product_name + " " + config.version + " starting (pid " + std::to_string(::getpid()) +
                          "); data in " + dirs.data_dir.string() + ", log in " + dirs.log_dir.string());

  const AssetServer assets(config.assets, log);
  Bridge bridge(config.permissions, services, log);
  auto* notifications = dynamic_cast<NotificationService*>(services.find("notification"));

  platform::RunOptions options;
  // The index document also answers at the root; starting there hands the
  // interface's router its root route instead of an unknown "/index.html".
  const std::string& document = config.windows.front().document;
  options.start_path = document == "index.html" ? "/" : "/" + document;
#ifdef CORVANE_TEST_HOOKS
  // Test hooks: a route to open instead of the index document, and a script to run once loaded.
  if (const auto path = env("CORVANE_START_PATH"); path.starts_with("/")) options.start_path = path;
  options.test_script = env("CORVANE_TEST_SCRIPT");
  options.test_script_each_load = env("CORVANE_TEST_SCRIPT_EACH_LOAD") == "1";
  options.mock_capture = env("CORVANE_TEST_MOCK_CAPTURE") == "1";
#endif

  PageState page_state(dirs.data_dir / "page-state.json", log);
  page_state.load();

  Service* opener = services.find("opener");
  auto open_outside = [opener, &log](const std::string& url) {
    opener->handle("open_url", nlohmann::json{{"url", url}}, [&log](Result<nlohmann::json> opened) {
      if (!opened) log.warn("corvane", "the default handler did not open an address: " + opened.error());
    });
  };
  auto ran = platform::run({config, dirs, bridge, assets, log, relay, events, process, *notifications, page_state,
                            recordings, open_outside, [&services] { services.page_ended(); }},
                           options);
  relay.set_target(nullptr);
  if (!ran) {
    std::fprintf(stderr, "error while running the application: %s\n", ran.error().c_str());
    return 1;
  }
  switch (process.ending()) {
    case ProcessControl::Ending::Restart:
      log.info("corvane", "restarting");
      if (auto spawned = spawn_detached(executable); !spawned) {
        log.error("corvane", "restart failed: " + spawned.error());
        return 1;
      }
      return 0;
    case ProcessControl::Ending::Exit:
      return process.code();
    case ProcessControl::Ending::Quit:
      break;
  }
  return 0;
}
