// The desktop host as a user meets it: the real executable (built with the
// interface that talks to the test service port) against the real reference
// service. Signs in through the sign-in screen, opens a workspace, sees a
// message posted by someone else arrive over the realtime connection, and pages
// back through a long channel.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "child_process.h"
#include "host_process.h"

namespace {

using corvane::test::Host;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kPort = "18787";  // the port the end-to-end interface build talks to

// Runs in the host's web view once the sign-in screen has loaded.
constexpr const char* kScript = R"JS(
 try {
  const api = "http://127.0.0.1:__PORT__";
  const until = async (what, test, ms = 60000) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out waiting for " + what + " at " + location.pathname);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  const type = (input, text) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const byLabel = (text) => [...document.querySelectorAll("label")].find((l) => l.textContent.trim() === text);
  const button = (test) => [...document.querySelectorAll("button")].find((b) => test(b.textContent.trim()));

  await until("the sign-in screen", () => location.pathname === "/login" && byLabel("Email address"));
  type(document.getElementById(byLabel("Email address").htmlFor), "ada@demo.test");
  type(document.getElementById(byLabel("Password").htmlFor), "__PASSWORD__");
  button((t) => t === "Sign in").click();
  await until("the workspace chooser", () => location.pathname === "/select-workspace" && button((t) => t.includes("Demo Co")));
  button((t) => t.includes("Demo Co")).click();
  const channelId = await until("an open channel", () => new URLSearchParams(location.search).get("channelId"));
  await until("the channel's messages", () => document.querySelector("[data-message-id]"));
  const shownBefore = document.querySelectorAll("[data-message-id]").length;

  // Grace posts, from outside this page: only the realtime connection can bring it here.
  const text = "From the desktop test " + Date.now();
  const grace = await fetch(api + "/main/auth/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: "grace@demo.test", password: "__PASSWORD__" }),
  }).then((r) => r.json());
  const sent = await fetch(api + "/chat/channels/" + channelId + "/messages", {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: "Bearer " + grace.token },
    body: JSON.stringify({ text: "<p>" + text + "</p>" }),
  });
  await until("grace's message", () =>
    [...document.querySelectorAll("[data-message-id]")].some((item) => item.textContent.includes(text)), 30000);
  // The list draws only the rows near the view: count the copies of the new message, not all rows.
  const copies = [...document.querySelectorAll("[data-message-id]")].filter((item) => item.textContent.includes(text)).length;

  // A long channel in this engine: scrolling to the top loads older pages, and the
  // message the reader was looking at stays where it was on screen.
  button((t) => t === "history").click();
  await until("the history channel", () => [...document.querySelectorAll("h2")].some((h) => h.textContent === "#history"));
  const scroller = document.querySelector('[data-testid="message-scroller"]');
  await until("the jump to the newest message", () =>
    document.querySelectorAll("[data-message-id]").length > 0 && scroller.scrollTop > 0 &&
    scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight < 2);
  // Older pages are noticed by their answers, as the list draws only the rows near the view.
  let olderAnswers = 0;
  const fetchPage = window.fetch;
  window.fetch = async (...args) => {
    const answer = await fetchPage(...args);
    const url = String(args[0] instanceof Request ? args[0].url : args[0]);
    if (url.includes("/messages/paginated") && url.includes("beforeSeq")) olderAnswers += 1;
    return answer;
  };
  const shifts = [];
  for (let round = 0; round < 2; round += 1) {
    const answersBefore = olderAnswers;
    scroller.scrollTop = 0;
    const top = () => scroller.getBoundingClientRect().top;
    // The message at the top of the view. Right after the jump the list may still draw
    // the rows of the old position, far below the view: those are not being read.
    const inView = () => {
      const bottom = scroller.getBoundingClientRect().bottom;
      return [...document.querySelectorAll("[data-message-id]")].find((item) => {
        const box = item.getBoundingClientRect();
        return box.bottom > top() && box.top < bottom;
      });
    };
    const reading = await until("a message in view at the top", inView);
    const readingId = reading.getAttribute("data-message-id");
    const offset = reading.getBoundingClientRect().top - top();
    await until("an older page", () => olderAnswers > answersBefore, 30000);
    await until("the page in place", () => !document.body.textContent.includes("Loading older messages..."));
    // Rows above the reader are measured as they are first drawn and the list puts the
    // reader back after each such drawing; on a busy machine a reading can fall between
    // the two, so the place is read once it has held still for a few frames.
    const shiftNow = () => {
      const drawn = document.querySelector(`[data-message-id="${readingId}"]`);
      if (drawn) return Math.round(drawn.getBoundingClientRect().top - top() - offset);
      const shown = inView();
      return "not drawn; at " + Math.round(scroller.scrollTop) + " of " + scroller.scrollHeight + ", in view " +
        (shown ? shown.getAttribute("data-message-id") : "nothing");
    };
    await new Promise((resolve) => setTimeout(resolve, 500));
    let shift = shiftNow();
    for (let still = 0, tries = 0; still < 3 && tries < 40; tries += 1) {
      await new Promise((resolve) => setTimeout(resolve, 150));
      const next = shiftNow();
      still = next === shift ? still + 1 : 0;
      shift = next;
    }
    shifts.push(shift);
  }
  return {
    path: location.pathname,
    sentStatus: sent.status,
    shownBefore,
    copies,
    signedInAs: localStorage.getItem("userId") !== null,
    shifts,
  };
 } catch (e) {
  return { error: String((e && e.message) || e) };
 }
)JS";

bool healthy() {
  return std::system((std::string("curl -fs http://127.0.0.1:") + kPort + "/main/health >/dev/null 2>&1").c_str()) == 0;
}

TEST(LiveService, SignsInAndReceivesAMessageAsItIsPosted) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  ASSERT_FALSE(healthy()) << "something already answers on port " << kPort << "; stop it first";
  const fs::path root = fs::temp_directory_path() / ("corvane-live-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "service");
  const std::string password = std::getenv("CORVANE_DEMO_PASSWORD") ? std::getenv("CORVANE_DEMO_PASSWORD") : "corvane-demo";
  {
    corvane::test::ChildProcess service(
        {CORVANE_SERVICE_EXE, "--listen", std::string("127.0.0.1:") + kPort, "--data", (root / "service").string(),
         "--seed", "demo"},
        corvane::test::environment_with({}), (root / "service.log").string());
    ASSERT_TRUE(service.started());
    for (int i = 0; i < 300 && !healthy(); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(healthy()) << corvane::test::slurp(root / "service.log");

    std::string script = kScript;
    for (const auto& [marker, value] : {std::pair<std::string, std::string>{"__PORT__", kPort}, {"__PASSWORD__", password}}) {
      for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker)) script.replace(at, marker.size(), value);
    }
    Host host(root, {"CORVANE_START_PATH=/login", "CORVANE_TEST_SCRIPT=" + script});
    ASSERT_TRUE(host.spawned());
    const auto line = host.wait_for_line("test script result: ", 180s);
    const json r = json::parse(line, nullptr, false);
    ASSERT_TRUE(r.is_object()) << line << "\n" << host.log();
    ASSERT_FALSE(r.contains("error")) << r.value("error", "") << "\n" << corvane::test::slurp(root / "service.log");
    EXPECT_EQ(r.value("path", ""), "/");
    EXPECT_EQ(r.value("sentStatus", 0), 201);
    EXPECT_GT(r.value("shownBefore", 0), 0);
    EXPECT_EQ(r.value("copies", 0), 1);
    EXPECT_TRUE(r.value("signedInAs", false));
    EXPECT_EQ(r.value("shifts", json::array()), (json{0, 0})) << "the reader's message moved when an older page came";
    EXPECT_EQ(host.quit(), 0);
  }
  fs::remove_all(root);
}

}  // namespace
