// The update as the user sees it in the window: the notice offers the signed
// newer release a few seconds after start, "Install & Restart" shows the
// download, and the application comes back as the new version, up to date. A
// release signed with another key ends in the error and "Retry", and the
// installed application stays as it was.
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

// Watches the notice from the first load. Offered a release, it presses
// "Install & Restart"; with __UNTIL__ "downloading" it reports as soon as the
// download shows (the restart follows), with "settled" once the notice settles.
constexpr const char* kScript = R"JS(
 try {
  const notice = () => document.querySelector('[data-testid="update-notice"]');
  // What the notice says, without its buttons' labels.
  const text = () => {
    if (!notice()) return "";
    const copy = notice().cloneNode(true);
    copy.querySelectorAll("button").forEach((b) => b.remove());
    return copy.textContent.trim();
  };
  const seen = [];
  const note = () => {
    const t = text().replace(/[0-9]+%$/, "");
    if (t && seen[seen.length - 1] !== t) seen.push(t);
  };
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  note();
  const until = async (what, test, ms = 45000) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out waiting for " + what + "; the notice showed " + JSON.stringify(seen));
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  const button = (label) => notice() && [...notice().querySelectorAll("button")].find((b) => b.textContent.trim() === label);

  const first = await until("the outcome of the check", () =>
    /^Update v.* available|^You're up to date!$/.test(text()) && text());
  const shownAt = Math.round(performance.now());
  if (!first.startsWith("Update")) return { notice: first, shownAt, seen };

  button("Install & Restart").click();
  const downloading = await until("the download", () => text().startsWith("Downloading v") && text());
  if ("__UNTIL__" === "downloading") return { notice: first, shownAt, downloading };
  await until("the notice to settle", () => button("Retry"));
  return { notice: first, shownAt, seen, failure: text() };
 } catch (e) {
  return { error: String((e && e.message) || e) };
 }
)JS";

std::string script_until(const std::string& until) {
  std::string script = kScript;
  const std::string marker = "__UNTIL__";
  script.replace(script.find(marker), marker.size(), until);
  return script;
}

json result(Host& host, int nth, bool after_exit) {
  const auto line = host.wait_for_line("test script result: ", 120s, nth, after_exit);
  auto parsed = json::parse(line, nullptr, false);
  EXPECT_TRUE(parsed.is_object()) << line << "\n" << host.log();
  EXPECT_FALSE(parsed.contains("error")) << parsed.dump();
  return parsed.is_object() ? parsed : json::object();
}

TEST(HostUpdateWindow, TheNoticeInstallsASignedReleaseAndRefusesAStrangersOne) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const corvane::test::UpdateStage stage(fs::temp_directory_path() /
                                         ("corvane-update-window-" + std::to_string(::getpid())));
  ASSERT_TRUE(stage.keys_made());
  const auto installed = stage.installed();
  const auto old_bytes = slurp(installed);
  corvane::test::ReleaseService service(stage.service_data());
  ASSERT_NE(service.port(), 0) << service.output();

  {
    ASSERT_EQ(stage.make_release("stranger"), 0);
    Host host(stage.root(), stage.host_env(service.port(), script_until("settled")), installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("notice", ""), "Update v0.1.87 available") << r.dump();
    // The check waits about 3 s after the interface starts.
    EXPECT_GE(r.value("shownAt", 0), 3000) << r.dump();
    // The check may begin before this script does on a slow machine.
    auto seen = r.value("seen", json::array());
    if (!seen.empty() && seen.front() == "Checking for updates...") seen.erase(seen.begin());
    EXPECT_EQ(seen, (json{"Update v0.1.87 available", "Downloading v0.1.87...",
                          "the update was signed with a different key than the configured one"}))
        << r.dump();
    EXPECT_EQ(r.value("failure", ""), "the update was signed with a different key than the configured one");
    EXPECT_EQ(slurp(installed), old_bytes);
    EXPECT_EQ(stage.install_entries(), 1);
    EXPECT_EQ(host.quit(), 0) << "the old version was not running on";
  }
  {
    ASSERT_EQ(stage.make_release("release"), 0);
    Host host(stage.root(), stage.host_env(service.port(), script_until("downloading")), installed.string());
    ASSERT_TRUE(host.spawned());
    const json r = result(host, 1, false);
    EXPECT_EQ(r.value("notice", ""), "Update v0.1.87 available") << r.dump();
    EXPECT_TRUE(r.value("downloading", "").starts_with("Downloading v0.1.87...")) << r.dump();
    EXPECT_EQ(host.wait_exit(90s), 0) << "the application did not restart\n" << host.log();

    const auto started = host.wait_for_line("Corvane 0.1.87 starting (pid ", 60s, 1, true);
    ASSERT_NE(started, "<timeout>") << host.log();
    const corvane::test::StopOnExit stop{std::stoi(started)};
    const json second = result(host, 2, true);
    EXPECT_EQ(second.value("notice", ""), "You're up to date!") << second.dump();
    EXPECT_EQ(slurp(installed), slurp(stage.next()));
    EXPECT_EQ(stage.install_entries(), 1);

    ::kill(stop.pid, SIGTERM);
    for (int i = 0; i < 300 && alive(stop.pid); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(alive(stop.pid));
  }
}

}  // namespace
