// A paid checkout in the desktop window, against the real reference service:
// the owner of a workspace without a plan chooses "Team", the window itself
// shows the service's payment page (which gets no bridge), "Pay" sends it back
// to the interface's own "/payment-verification", and the payment is confirmed.
// The default browser could never come back to the interface's scheme, so
// nothing of this may leave the window.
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
using corvane::test::slurp;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// The port the end-to-end interface build talks to; a build made for another
// port names it here.
std::string service_port() {
  const char* port = std::getenv("CORVANE_HOST_E2E_PORT");
  return port != nullptr && *port != '\0' ? port : "18787";
}

// Runs after every load of the window, and picks up wherever that load is.
// Clicks that leave the page are made after the result is returned.
constexpr const char* kScript = R"JS(
 try {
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
  const button = (test, within = document) => [...within.querySelectorAll("button")].find((b) => test(b.textContent.trim()));
  const later = (action) => setTimeout(action, 50);

  if (location.protocol === "http:") {
    // The payment page: whatever it tries, it has no bridge.
    const handlers = window.webkit && window.webkit.messageHandlers;
    const channel = handlers && handlers.corvane;
    const bridge = channel
      ? await channel.postMessage("guessed-key\n" + JSON.stringify({ cmd: "plugin:process|exit", args: { code: 7 } }))
      : "no channel";
    // The failed hand-over back to the interface ends in one more load of this page.
    if (sessionStorage.getItem("paid")) return { stage: "payment page again" };
    const pay = await until("the pay button", () => button((t) => t.startsWith("Pay ")));
    const result = {
      stage: "payment page",
      path: location.pathname,
      hostObject: typeof window.__CORVANE_HOST__,
      bridge,
      pay: pay.textContent.trim(),
      namesWorkspace: document.body.textContent.includes("__ORG__"),
    };
    sessionStorage.setItem("paid", "1");
    later(() => pay.click());
    return result;
  }
  if (location.pathname === "/payment-verification") {
    const heading = await until("the verdict", () =>
      [...document.querySelectorAll("h1")].map((h) => h.textContent).find((t) => t === "Payment Successful!" || t === "Payment Failed"));
    return {
      stage: "verification",
      origin: location.protocol + "//" + location.host,
      heading,
      keys: [sessionStorage.getItem("checkoutSessionId"), sessionStorage.getItem("checkoutPlanId")],
      continueButton: Boolean(button((t) => t === "Continue to App")),
    };
  }
  if (location.pathname === "/login") {
    await until("the sign-in screen", () => byLabel("Email address"));
    type(document.getElementById(byLabel("Email address").htmlFor), "__OWNER__");
    type(document.getElementById(byLabel("Password").htmlFor), "__PASSWORD__");
    button((t) => t === "Sign in").click();
  }
  await until("the workspace chooser or the plans", () =>
    location.pathname === "/select-plan" || button((t) => t.includes("__ORG__")));
  if (location.pathname !== "/select-plan") button((t) => t.includes("__ORG__")).click();
  const team = () => document.querySelector('article[aria-label="Team"]');
  const choose = await until("the Team plan", () =>
    location.pathname === "/select-plan" && team() && button((t) => t === "Get Started", team()));
  later(() => choose.click());
  return { stage: "plans", path: location.pathname };
 } catch (e) {
  return { stage: "error", error: String((e && e.message) || e), path: location.pathname };
 }
)JS";

bool healthy(const std::string& port) {
  return std::system(("curl -fs http://127.0.0.1:" + port + "/main/health >/dev/null 2>&1").c_str()) == 0;
}

// The result of the first load that reached `name` (the engine does not keep
// the order of a result's fields); gives up at once when a load reports an error.
json stage(Host& host, const std::string& name) {
  const std::string prefix = "test script result: ";
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  std::string text;
  while (std::chrono::steady_clock::now() < deadline) {
    text = host.log();
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
      const auto end = text.find('\n', at);
      if (end == std::string::npos) break;
      auto result = json::parse(text.substr(at + prefix.size(), end - at - prefix.size()), nullptr, false);
      if (!result.is_object()) continue;
      if (result.value("stage", "") == name) return result;
      if (result.value("stage", "") == "error") {
        ADD_FAILURE() << "no " << name << " stage: " << result.dump() << "\n" << text;
        return json::object();
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  ADD_FAILURE() << "no " << name << " stage in time\n" << text;
  return json::object();
}

TEST(HostCheckout, PaysOnTheServicePageInTheWindowAndReturnsToVerification) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: run through scripts/test-all.sh";
  const std::string port = service_port();
  ASSERT_FALSE(healthy(port)) << "something already answers on port " << port << "; stop it first";
  const fs::path root = fs::temp_directory_path() / ("corvane-checkout-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "service");
  const char* demo_password = std::getenv("CORVANE_DEMO_PASSWORD");
  const std::string password = demo_password != nullptr ? demo_password : "corvane-demo";
  {
    corvane::test::ChildProcess service({CORVANE_SERVICE_EXE, "--listen", "127.0.0.1:" + port, "--data",
                                         (root / "service").string(), "--fault-injection"},
                                        corvane::test::environment_with({}), (root / "service.log").string());
    ASSERT_TRUE(service.started());
    for (int i = 0; i < 300 && !healthy(port); ++i) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(healthy(port)) << slurp(root / "service.log");

    // A workspace that still needs a plan, owned by a fresh account.
    const std::string org = "Window Checkout " + std::to_string(::getpid());
    const std::string owner = "owner-" + std::to_string(::getpid()) + "@window.test";
    const json fixture = {{"name", org},
                          {"plan", nullptr},
                          {"members", json::array({{{"email", owner}, {"role", "owner"}, {"firstName", "Olive"}}})}};
    const fs::path body = root / "fixture.json";
    std::ofstream(body) << fixture.dump();
    ASSERT_EQ(std::system(("curl -fs -o /dev/null -H 'Content-Type: application/json' --data-binary @" +
                           body.string() + " http://127.0.0.1:" + port + "/__test/fixtures/org")
                              .c_str()),
              0);

    std::string script = kScript;
    for (const auto& [marker, value] :
         {std::pair<std::string, std::string>{"__ORG__", org}, {"__OWNER__", owner}, {"__PASSWORD__", password}}) {
      for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker)) {
        script.replace(at, marker.size(), value);
      }
    }
    Host host(root, {"CORVANE_START_PATH=/login", "CORVANE_TEST_SCRIPT=" + script, "CORVANE_TEST_SCRIPT_EACH_LOAD=1",
                     "CORVANE_TEST_MAIN_API_URL=http://127.0.0.1:" + port + "/main"});
    ASSERT_TRUE(host.spawned());

    const json plans = stage(host, "plans");
    EXPECT_EQ(plans.value("path", ""), "/select-plan");

    const json payment = stage(host, "payment page");
    EXPECT_TRUE(payment.value("path", "").starts_with("/payments-sandbox/checkout/")) << payment.dump();
    EXPECT_EQ(payment.value("pay", ""), "Pay $12.00");
    EXPECT_TRUE(payment.value("namesWorkspace", false));
    EXPECT_EQ(payment.value("hostObject", ""), "undefined") << "the payment page got the bridge object";
    if (payment.value("bridge", "") != "no channel") {
      const auto reply = json::parse(payment.value("bridge", "{}"), nullptr, false);
      EXPECT_EQ(reply.value("ok", true), false) << payment.dump();
    }

    const json verified = stage(host, "verification");
    EXPECT_EQ(verified.value("origin", ""), "corvane://app");
    EXPECT_EQ(verified.value("heading", ""), "Payment Successful!") << verified.dump();
    EXPECT_TRUE(verified.value("continueButton", false));
    const auto keys = verified.value("keys", json::array());
    ASSERT_EQ(keys.size(), 2u) << verified.dump();
    EXPECT_TRUE(keys[0].is_string() && !keys[0].get<std::string>().empty()) << verified.dump();
    EXPECT_EQ(keys[1], "team");

    const auto log = host.log();
    EXPECT_EQ(log.find("goes to the default handler"), std::string::npos) << "the checkout left the window\n" << log;
    EXPECT_NE(log.find("main frame loaded: corvane://app/payment-verification"), std::string::npos) << log;
    EXPECT_EQ(host.quit(), 0) << "the payment page's bridge message ended the host";
  }
  fs::remove_all(root);
}

}  // namespace
