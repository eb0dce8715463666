// The window's rules under a display, in the real WebKitGTK view: frames
// inside the interface get no bridge and no microphone, the interface cannot
// be navigated away (outward addresses go to the default browser), and host
// events keep reaching the interface. (A script's window.open without a
// user's click is stopped by WebKit's popup blocker before the host sees it.)
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

#include "host_process.h"
#include "local_http.h"

namespace {

using corvane::test::Host;
using corvane::test::slurp;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Posts straight to the bridge's channel, as any frame can; reports the reply
// and what getUserMedia gave, to the parent.
constexpr const char* kFrameScript = R"JS(
  const report = (data) => parent.postMessage(data, "*");
  const handlers = window.webkit && window.webkit.messageHandlers;
  const post = (m) => handlers && handlers.corvane ? handlers.corvane.postMessage(m) : Promise.resolve("no channel");
  const media = () => navigator.mediaDevices ? navigator.mediaDevices.getUserMedia({ audio: true })
      .then(() => "granted", (e) => "refused: " + e.name) : Promise.resolve("no media devices");
  Promise.all([post(JSON.stringify({ cmd: "plugin:process|exit", args: { code: 7 } })), media()])
    .then(([bridge, microphone]) => report({ bridge, microphone }), (e) => report({ error: String(e) }));
)JS";

constexpr const char* kScript = R"JS(
  const wait = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const logs = [];
  window.addEventListener("corvane:log", (e) => logs.push(e.detail.message));
  const frameAnswer = (setup) => {
    const answered = new Promise((resolve) => {
      const listener = (e) => { window.removeEventListener("message", listener); resolve(e.data); };
      window.addEventListener("message", listener);
    });
    const frame = document.createElement("iframe");
    frame.setAttribute("allow", "microphone; camera");
    setup(frame);
    document.body.appendChild(frame);
    return Promise.race([answered, wait(10000).then(() => "no answer")]);
  };
  const result = {};
  // The interface's own request first: WebKit remembers a refusal per origin.
  result.mainFrameMicrophone = navigator.mediaDevices
    ? await navigator.mediaDevices.getUserMedia({ audio: true }).then((s) => { s.getTracks().forEach((t) => t.stop()); return "granted"; }, (e) => "refused: " + e.name)
    : "no media devices";
  result.otherOriginFrame = await frameAnswer((f) => { f.src = "http://127.0.0.1:__PORT__/frame"; });
  result.sameOriginFrame = await frameAnswer((f) => { f.srcdoc = "<script>" + __FRAME__ + "</" + "script>"; });

  location.href = "ftp://example.com/file";
  await wait(500);
  location.href = "http://127.0.0.1:__PORT__/page?token=secret";
  await wait(2500);
  result.location = location.href;
  result.sawRefusalEvent = logs.some((m) => m.includes("refused a ftp address"));
  return result;
)JS";

TEST(HostPolicy, FramesNavigationAndTheMicrophone) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const fs::path root = fs::temp_directory_path() / ("corvane-policy-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    corvane::test::LocalHttp service;
    service.set("/frame", {200, std::string("<!doctype html><script>") + kFrameScript + "</script>", true,
                           "text/html"});
    service.set("/page", {200, "<!doctype html><p>outside</p>", true, "text/html"});
    std::string script = kScript;
    auto fill = [&script](const std::string& marker, const std::string& value) {
      for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker, at + value.size())) {
        script.replace(at, marker.size(), value);
      }
    };
    fill("__FRAME__", json(std::string(kFrameScript)).dump());
    fill("__PORT__", std::to_string(service.port()));

    // The default browser is a script that notes what it was given.
    const fs::path opened = root / "opened.txt";
    fs::create_directories(root / "data/applications");
    fs::create_directories(root / "config");
    std::ofstream(root / "data/applications/corvane-test-opener.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nExec=sh -c 'echo \"$1\" >> " << opened.string()
        << "' sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(root / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/https=corvane-test-opener.desktop\n"
        << "x-scheme-handler/http=corvane-test-opener.desktop\n";

    Host host(root, {"CORVANE_TEST_SCRIPT=" + script, "CORVANE_TEST_MOCK_CAPTURE=1"});
    ASSERT_TRUE(host.spawned());
    const auto line = host.wait_for_line("test script result: ", 120s);
    const json r = json::parse(line, nullptr, false);
    ASSERT_TRUE(r.is_object()) << line << "\n" << host.log();

    // Frames inside the interface: the bridge refuses them (the host did not exit).
    for (const char* frame : {"sameOriginFrame", "otherOriginFrame"}) {
      SCOPED_TRACE(frame);
      const auto answer = r.value(frame, json::object());
      ASSERT_TRUE(answer.is_object()) << answer.dump();
      const auto reply = json::parse(answer.value("bridge", "{}"), nullptr, false);
      EXPECT_EQ(reply.value("ok", true), false) << answer.dump();
    }
    // The microphone: the interface gets it, a frame of another origin does not.
    EXPECT_EQ(r.value("mainFrameMicrophone", ""), "granted") << host.log();
    EXPECT_EQ(r.value("otherOriginFrame", json::object()).value("microphone", ""), "refused: NotAllowedError");

    // The interface stayed; the outward addresses reached the default browser.
    EXPECT_TRUE(r.value("location", "").starts_with("corvane://app/")) << r.dump();
    EXPECT_TRUE(r.value("sawRefusalEvent", false)) << "host events stopped reaching the interface";
    const std::string expected = "http://127.0.0.1:" + std::to_string(service.port()) + "/page?token=secret\n";
    for (int i = 0; i < 100 && slurp(opened).size() < expected.size(); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(slurp(opened), expected);

    const auto log = host.log();
    EXPECT_NE(log.find("refused a message that did not come from the interface's main frame"), std::string::npos);
    EXPECT_NE(log.find("navigation: refused a ftp address"), std::string::npos) << log;
    EXPECT_EQ(log.find("token=secret"), std::string::npos) << "an address went into the log";
    EXPECT_EQ(host.quit(), 0) << "the host ended before it was asked to";
  }
  fs::remove_all(root);
}

}  // namespace
