// Launches the real `corvane` executable in a display, twice, with temporary
// data and log folders, and checks what a user (and the interface) would see.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "local_http.h"

namespace {

using corvane::test::Host;
using corvane::test::slurp;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;


// Stands in for a service on 127.0.0.1: answers every request with "pong" and
// CORS for the interface's origin, and keeps the request heads it saw.
struct LocalService : corvane::test::LocalHttp {
  LocalService() {
    set_fallback({200, "pong", true, "text/plain", "Access-Control-Allow-Origin: corvane://app\r\n"});
  }
};

// Async function bodies run by the host after the first load (its test hook).
constexpr const char* kFirstRun = R"JS(
  const host = window.__CORVANE_HOST__;
  const outcome = async (p) => { try { return "resolved: " + JSON.stringify(await p); } catch (e) { return "rejected: " + e.message; } };
  // Which synthetic clicks the host's link interception takes over. A listener
  // added after the host's sees its decision, then keeps the page from navigating.
  const clickLinks = () => {
    let taken = null;
    window.addEventListener("click", (e) => { taken = e.defaultPrevented; e.preventDefault(); });
    return [
      ["https://example.com/a", "_blank", {}],
      ["https://example.com/b", "", { ctrlKey: true }],
      ["https://example.com/c", "", {}],
      ["https://example.com/d", "_blank", { metaKey: true }],
      ["ftp://example.com/e", "_blank", {}],
    ].map(([href, target, keys]) => {
      const a = document.body.appendChild(document.createElement("a"));
      a.href = href;
      a.target = target;
      const inner = a.appendChild(document.createElement("span"));
      inner.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...keys }));
      a.remove();
      return taken;
    });
  };
  const result = {
    // the address the document was requested at (the interface may rewrite location afterwards)
    requested: performance.getEntriesByType("navigation")[0].name,
    title: document.title,
    hasRoot: document.getElementById("root") !== null,
    userAgent: navigator.userAgent,
    bridge: typeof (host && host.invoke),
    log: await outcome(host.invoke("plugin:log|log", { level: 3, message: "from the page" })),
    updater: await outcome(host.invoke("plugin:updater|check", {})),
    ftp: await outcome(host.invoke("plugin:opener|open_url", { url: "ftp://example.com/x" })),
    links: clickLinks(),
    fetch: await outcome(fetch("http://127.0.0.1:__PORT__/ping").then((r) => r.text())),
    // The page's own Notification interface is the notification service.
    webPermission: typeof Notification === "undefined" ? "missing" : Notification.permission,
    hostPermission: await outcome(host.invoke("plugin:notification|is_permission_granted", {})),
    notified: (new Notification("Smoke", { body: "from the page" }), true),
    recorder: await outcome(host.invoke("plugin:mic-recorder|start_recording", {})),
  };
  if (result.recorder.startsWith("resolved")) await host.invoke("plugin:mic-recorder|stop_recording", {});
  // Local files: only the recorder folder's, and only by their plain path.
  const file = (path) => "corvane-file://localhost/" + encodeURIComponent(path);
  const status = (path) => fetch(file(path)).then((r) => r.status, (e) => "failed: " + e.message);
  const recordings = "__RECORDINGS__";
  result.recording = await fetch(file(recordings + "/20250101000000.wav")).then((r) => r.text(), (e) => "failed: " + e.message);
  result.refusedFiles = [
    await status(recordings + "/../secret.txt"),
    await status("__ROOT__/secret.txt"),
    await status(recordings + "/link.wav"),
    await status(recordings + "/missing.wav"),
  ];
  localStorage.setItem("token", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJzbW9rZS11c2VyIn0.c2ln");
  sessionStorage.setItem("checkoutSessionId", "cs_smoke");
  sessionStorage.setItem("checkoutPlanId", "plan_gone");
  sessionStorage.removeItem("checkoutPlanId");
  document.cookie = "sidebar_state=false; path=/; max-age=604800";
  document.cookie = "for_this_run=1; path=/";
  document.cookie = "expired=1; expires=Thu, 01 Jan 2000 00:00:00 GMT";
  result.cookieNow = document.cookie;
  // The host writes each change as it comes; give the last one a moment.
  await new Promise((resolve) => setTimeout(resolve, 300));
  return result;
)JS";

// A token whose claims the interface accepts (subject, no organization), so
// after a restart its router keeps it and sends the session to the chooser.
constexpr const char* kSmokeToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJzbW9rZS11c2VyIn0.c2ln";

constexpr const char* kSecondRun = R"JS(
  // The interface routes a signed-in start on its own; a busy machine takes a while.
  for (const end = Date.now() + 30000; location.pathname === "/" && Date.now() < end;) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    token: localStorage.getItem("token"),
    session: Object.fromEntries(Object.keys(sessionStorage).map((key) => [key, sessionStorage.getItem(key)])),
    cookie: document.cookie,
    path: location.pathname,
  };
)JS";

json result_of(Host& host) {
  const auto line = host.wait_for_line("test script result: ");
  auto parsed = json::parse(line, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << line << "\n" << host.log();
  return parsed;
}

TEST(HostSmoke, LoadsTheInterfaceAndGuardsTheBridge) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const fs::path root = fs::temp_directory_path() / ("corvane-smoke-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);

  {
    LocalService service;
    std::string script = kFirstRun;
    auto fill = [&script](const std::string& marker, const std::string& value) {
      script.replace(script.find(marker), marker.size(), value);
    };
    fill("__PORT__", std::to_string(service.port()));
    const fs::path recordings = root / "data/com.corvane.desktop/mic-recorder";
    fill("__RECORDINGS__", recordings.string());
    fill("__ROOT__", root.string());
    fs::create_directories(recordings);
    std::ofstream(recordings / "20250101000000.wav") << "RIFF-test-recording";
    std::ofstream(root / "secret.txt") << "secret";
    fs::create_symlink(root / "secret.txt", recordings / "link.wav");

    // The desktop's default handler for web addresses is a script that notes what it was given.
    const fs::path opened = root / "opened.txt";
    fs::create_directories(root / "data/applications");
    fs::create_directories(root / "config");
    std::ofstream(root / "data/applications/corvane-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=sh -c 'echo \"$1\" >> " << opened.string()
        << "' sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(root / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=corvane-test-opener.desktop\n"
        << "x-scheme-handler/http=corvane-test-opener.desktop\n";

    Host host(root, {"CORVANE_START_PATH=/select-workspace", "CORVANE_TEST_SCRIPT=" + script,
                     "CORVANE_UPDATE_ENDPOINT=http://127.0.0.1:" + std::to_string(service.port()) +
                         "/main/api/desktop/update?current_version={{current_version}}&target={{target}}"});
    ASSERT_TRUE(host.spawned());
    EXPECT_TRUE(host.wait_for_line("main frame loaded: ").starts_with("corvane://app/"));
    const json r = result_of(host);
    EXPECT_EQ(r.value("title", ""), "Corvane");  // the index document answered the route
    EXPECT_TRUE(r.value("hasRoot", false));
    EXPECT_EQ(r.value("requested", ""), "corvane://app/select-workspace");
    EXPECT_EQ(r.value("userAgent", ""),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
              "Version/17.4 Safari/605.1.15");
    EXPECT_EQ(r.value("bridge", ""), "function");
    EXPECT_EQ(r.value("log", ""), "rejected: plugin:log|log is not allowed");
    // The stand-in service answers "pong", which is no manifest.
    EXPECT_EQ(r.value("updater", ""), "rejected: the updater response is not a JSON object");
    EXPECT_EQ(r.value("ftp", ""), "rejected: plugin:opener|open_url: the url scheme \"ftp\" is not allowed");

    // The page reaches a local service from its custom scheme, as a Safari 17.4 from "corvane://app".
    EXPECT_EQ(r.value("fetch", ""), "resolved: \"pong\"");
    const auto heads = service.heads();
    EXPECT_NE(heads.find("Origin: corvane://app\r\n"), std::string::npos) << heads;
    EXPECT_NE(heads.find("User-Agent: Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
                         "like Gecko) Version/17.4 Safari/605.1.15\r\n"),
              std::string::npos)
        << heads;

    EXPECT_EQ(r.value("links", json::array()), (json{true, true, false, false, false}));
    EXPECT_EQ(r.value("cookieNow", ""), "sidebar_state=false; for_this_run=1");

    const auto log = host.log();
    EXPECT_NE(log.find("refused plugin:log|log from window \"main\""), std::string::npos) << log;
    EXPECT_EQ(log.find("from the page"), std::string::npos) << "the page wrote into the host log";
    EXPECT_NE(heads.find("GET /main/api/desktop/update?current_version=0.1.86&target=linux "), std::string::npos)
        << heads;

    // The two intercepted links reached the desktop's default handler, and nothing else did.
    for (int i = 0; i < 100 && slurp(opened).size() < 44; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(slurp(opened), "https://example.com/a\nhttps://example.com/b\n");

    EXPECT_EQ(r.value("webPermission", ""), "granted");
    EXPECT_EQ(r.value("hostPermission", ""), "resolved: true");
    EXPECT_TRUE(r.value("notified", false));
    // Shown or not (a display without a notification server), the service handled it.
    EXPECT_TRUE(host.wait_for_line("[corvane::notification] notification", 30s) != "<timeout>") << host.log();
    EXPECT_EQ(host.log().find("from the page"), std::string::npos) << "notification text in the log";

    // This machine may have no sound server; then the text says so.
    const auto recorder = r.value("recorder", "");
    EXPECT_TRUE(recorder == "resolved: null" || recorder == "rejected: No default input device available")
        << recorder;

    EXPECT_EQ(r.value("recording", ""), "RIFF-test-recording");
    EXPECT_EQ(r.value("refusedFiles", json::array()), (json{404, 404, 404, 404}));

    // Let the window paint, then keep a picture of it.
    std::this_thread::sleep_for(1500ms);
    fs::create_directories(CORVANE_ARTIFACTS);
    const fs::path shot = fs::path(CORVANE_ARTIFACTS) / "host-smoke.png";
    fs::remove(shot);
    const std::string cmd = "import -window root '" + shot.string() + "' 2>/dev/null || xwd -root -silent -out '" +
                            (fs::path(CORVANE_ARTIFACTS) / "host-smoke.xwd").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(host.quit(), 0);
  }
  {
    // A restart keeps local storage: a signed-in session survives.
    Host host(root, {std::string("CORVANE_TEST_SCRIPT=") + kSecondRun});
    ASSERT_TRUE(host.spawned());
    EXPECT_TRUE(host.wait_for_line("main frame loaded: ").starts_with("corvane://app/"));
    const json r = result_of(host);
    EXPECT_EQ(r.value("token", ""), kSmokeToken);
    // Started without a route, the interface begins at its root route.
    EXPECT_EQ(r.value("path", ""), "/select-workspace");
    // Session storage and lasting cookies come back too; a cookie without an expiry ended with the run.
    EXPECT_EQ(r.value("session", json::object()), (json{{"checkoutSessionId", "cs_smoke"}}));
    EXPECT_EQ(r.value("cookie", ""), "sidebar_state=false");
    EXPECT_EQ(host.quit(), 0);
  }
  fs::remove_all(root);
}

}  // namespace
