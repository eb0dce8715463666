// Presses the window's keyboard shortcuts with real X key events (xdotool)
// in the real `corvane` executable and watches what the page saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host_process.h"
#include "local_http.h"

namespace {

using corvane::test::Host;
using corvane::test::LocalHttp;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A text field over the interface; the page reports its value and the keys it
// saw to the local server. F2 makes the page cancel Ctrl+Z itself from then on.
constexpr const char* kPage = R"JS(
  const report = (what) => fetch("http://127.0.0.1:__PORT__/" + what).catch(() => {});
  const field = document.createElement("textarea");
  field.style.cssText = "position:fixed;top:0;left:0;width:400px;height:200px;z-index:2147483647";
  document.documentElement.appendChild(field);
  field.value = "hello";
  field.addEventListener("input", () => report("value?" + encodeURIComponent(field.value)));
  let cancelUndo = false;
  window.addEventListener("keydown", (e) => {
    if (e.key === "F2") cancelUndo = true;
    if (cancelUndo && e.ctrlKey && e.key === "z") {
      e.preventDefault();
      report("cancelled");
    }
  });
  report("ready");
  return "ready";
)JS";

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing: run make deps";
    root_ = fs::temp_directory_path() / ("corvane-shortcuts-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    server_.set_fallback({204, "", true, "text/plain", "Access-Control-Allow-Origin: corvane://app\r\n"});
  }
  void TearDown() override { fs::remove_all(root_); }

  // Starts the host with the test page and puts the pointer and focus in its field.
  std::unique_ptr<Host> launch() {
    std::string page = kPage;
    page.replace(page.find("__PORT__"), 8, std::to_string(server_.port()));
    auto host = std::make_unique<Host>(root_, std::vector<std::string>{"CORVANE_TEST_SCRIPT=" + page});
    EXPECT_TRUE(host->spawned());
    EXPECT_EQ(host->wait_for_line("test script result: "), "\"ready\"") << host->log();
    window_ = run("xdotool search --sync --onlyvisible --name '^Corvane$' | tail -n 1");
    EXPECT_FALSE(window_.empty());
    keys("windowfocus --sync " + window_ + " mousemove --window " + window_ + " 60 60 click 1");
    return host;
  }

  void keys(const std::string& args) { EXPECT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

  // The field's value the page reported last (URL-encoded).
  std::string latest_value() {
    std::string latest;
    for (const auto& target : server_.targets()) {
      if (target.starts_with("/value?")) latest = target.substr(7);
    }
    return latest;
  }

  // Waits until the page's latest reported value is `expected`.
  bool value_becomes(const std::string& expected) {
    for (int i = 0; i < 300; ++i) {
      if (latest_value() == expected) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  int count(const std::string& target) {
    int n = 0;
    for (const auto& t : server_.targets()) n += t == target ? 1 : 0;
    return n;
  }

  fs::path root_;
  LocalHttp server_;
  std::string window_;
};

TEST_F(Shortcuts, EditingAndWindowShortcutsWorkAndThePageSeesKeysFirst) {
  auto host = launch();
  const struct {
    const char* keys;
    const char* value;
  } steps[] = {
      {"ctrl+a ctrl+c End ctrl+v", "hellohello"},  // select all, copy, paste
      {"ctrl+z", "hello"},                          // undo
      {"ctrl+shift+z", "hellohello"},               // redo
      {"ctrl+z", "hello"},
      {"ctrl+y", "hellohello"},                     // redo, the other way
      {"ctrl+a ctrl+x", ""},                        // cut
      {"ctrl+v", "hellohello"},
  };
  for (const auto& step : steps) {
    keys(std::string("key --delay 80 ") + step.keys);
    EXPECT_TRUE(value_becomes(step.value)) << step.keys << " should leave \"" << step.value << "\"";
  }

  // A key the page cancels is not a shortcut any more.
  keys("key F2 End");
  keys("type --delay 80 '!'");
  ASSERT_TRUE(value_becomes("hellohello!"));
  const auto undos = host->log();
  keys("key ctrl+z");
  for (int i = 0; i < 100 && count("/cancelled") == 0; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(count("/cancelled"), 1);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(latest_value(), "hellohello!") << "the host undid a key the page had cancelled";
  EXPECT_EQ(host->log().substr(undos.size()).find("shortcut win.undo"), std::string::npos);

  // Full screen: without a window manager the window may stay as it is, so the
  // check is that the shortcut reached the window.
  keys("key F11");
  EXPECT_NE(host->wait_for_line("shortcut win.toggle-fullscreen", 30s), "<timeout>");
  keys("key F11");
  EXPECT_NE(host->wait_for_line("shortcut win.toggle-fullscreen", 30s, 2), "<timeout>");

  // Closing the only window ends the application normally.
  keys("key ctrl+w");
  EXPECT_EQ(host->wait_exit(), 0) << host->log();
}

TEST_F(Shortcuts, QuitEndsTheApplication) {
  auto host = launch();
  keys("key ctrl+q");
  EXPECT_EQ(host->wait_exit(), 0) << host->log();
  EXPECT_NE(host->log().find("shortcut app.quit"), std::string::npos);
}

}  // namespace
