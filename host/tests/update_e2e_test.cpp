// The whole update under a display: an installed host asks the reference
// service, downloads a signed newer release, installs it over its own folder
// and restarts into it; a release signed with another key is refused and the
// running version carries on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "release_fixture.h"

namespace {

using corvane::test::alive;
using corvane::test::Host;
using corvane::test::slurp;
using nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Check, then download and install; on success restart shortly after answering.
constexpr const char* kUpdateScript = R"JS(
  const host = window.__CORVANE_HOST__;
  const events = [];
  window.addEventListener("corvane:updater", (e) => events.push(e.detail.event));
  const update = await host.invoke("plugin:updater|check", {});
  if (!update) return { update: null };
  try {
    await host.invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: "e2e" });
  } catch (e) {
    return { version: update.version, error: e.message, events: [...new Set(events)] };
  }
  setTimeout(() => host.invoke("plugin:process|restart", {}), 300);
  return { version: update.version, installed: true, events: [...new Set(events)] };
)JS";

json result(Host& host, int nth, bool after_exit) {
  const auto line = host.wait_for_line("test script result: ", 180s, nth, after_exit);
  auto parsed = json::parse(line, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << line << "\n" << host.log();
  return parsed;
}

TEST(HostUpdate, InstallsASignedReleaseAndRestartsIntoIt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const corvane::test::UpdateStage stage(fs::temp_directory_path() / ("corvane-update-" + std::to_string(::getpid())));
  ASSERT_TRUE(stage.keys_made());
  const auto installed = stage.installed();
  const auto old_bytes = slurp(installed);

  corvane::test::ReleaseService service(stage.service_data());
  ASSERT_NE(service.port(), 0) << service.output();
  const auto env = stage.host_env(service.port(), kUpdateScript);

  {
    // Signed by someone else: refused, nothing replaced, the old version keeps running.
    ASSERT_EQ(stage.make_release("stranger"), 0);
    Host host(stage.root(), env, installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("version", ""), "0.1.87");
    EXPECT_EQ(r.value("error", ""), "the update was signed with a different key than the configured one");
    EXPECT_EQ(r.value("events", json::array()), (json{"Started", "Progress", "Finished"}));
    EXPECT_EQ(slurp(installed), old_bytes);
    EXPECT_EQ(stage.install_entries(), 1);
    EXPECT_EQ(host.quit(), 0) << "the old version was still running";
    EXPECT_NE(host.log().find("Corvane 0.1.86 starting"), std::string::npos);
  }
  {
    ASSERT_EQ(stage.make_release("release"), 0);
    Host host(stage.root(), env, installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("installed", false), true) << r.dump();
    EXPECT_EQ(r.value("events", json::array()), (json{"Started", "Progress", "Finished"}));
    EXPECT_EQ(host.wait_exit(), 0) << host.log();

    // The new process: the new version, with nothing newer to offer.
    const auto started = host.wait_for_line("Corvane 0.1.87 starting (pid ", 120s, 1, true);
    ASSERT_NE(started, "<timeout>") << host.log();
    const pid_t next_pid = std::stoi(started);
    // Not our child: ended here whatever the checks below find.
    const corvane::test::StopOnExit stop{next_pid};
    const json second = result(host, 2, true);
    EXPECT_TRUE(second.contains("update") && second["update"].is_null()) << second.dump();
    EXPECT_EQ(slurp(installed), slurp(stage.next()));
    EXPECT_EQ(stage.install_entries(), 1);

    EXPECT_TRUE(alive(next_pid));
    ::kill(next_pid, SIGTERM);
    for (int i = 0; i < 300 && alive(next_pid); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(alive(next_pid));
  }
}

}  // namespace
