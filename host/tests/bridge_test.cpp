#include "core/bridge.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/default_services.h"
#include "core/startup_scripts.h"
#include "test_log.h"

namespace corvane {
namespace {

using nlohmann::json;

class Recording final : public Service {
 public:
  std::string_view plugin() const override { return "process"; }
  std::string_view title() const override { return "process service"; }
  void handle(std::string_view command, const json& args, Reply reply) override {
    calls.emplace_back(command);
    reply(json{{"echo", args}});
  }
  std::vector<std::string> calls;
};

struct Fixture {
  Fixture() {
    captured = test::capture(log);
    auto service = std::make_unique<Recording>();
    recording = service.get();
    services.add(std::move(service));
  }
  // As the interface's main frame sends it: the page key, a newline, the request.
  std::optional<Result<json>> call(std::string_view message, std::string_view window = "main") {
    return raw(bridge.key().text() + "\n" + std::string(message), window);
  }
  std::optional<Result<json>> raw(const std::string& message, std::string_view window = "main") {
    std::optional<Result<json>> answer;
    bridge.invoke(window, message, [&](Result<json> r) { answer = std::move(r); });
    return answer;
  }

  Logger log;
  std::shared_ptr<test::Captured> captured;
  PermissionSet permissions = default_permission_set();
  ServiceRegistry services;
  Recording* recording = nullptr;
  Bridge bridge{permissions, services, log};
};

TEST(Bridge, GrantedCommandReachesItsServiceWithArgs) {
  Fixture f;
  auto answer = f.call(R"({"cmd":"plugin:process|restart","args":{"a":1}})");
  ASSERT_TRUE(answer && answer->ok());
  EXPECT_EQ(answer->value(), (json{{"echo", {{"a", 1}}}}));
  EXPECT_EQ(f.recording->calls, std::vector<std::string>{"restart"});
}

TEST(Bridge, RefusedCommandIsLoggedAndNeverReachesAService) {
  Fixture f;
  for (const char* message : {R"({"cmd":"plugin:log|log","args":{"message":"x"}})",
                              R"({"cmd":"plugin:process|spawn"})"}) {
    auto answer = f.call(message);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->ok());
    EXPECT_NE(answer->error().find("not allowed"), std::string::npos);
  }
  EXPECT_TRUE(f.recording->calls.empty());
  EXPECT_TRUE(f.captured->contains(LogLevel::Warn, "refused plugin:log|log from window \"main\""));
  EXPECT_FALSE(f.captured->contains(LogLevel::Info, "x"));
}

TEST(Bridge, OtherWindowsGetNothing) {
  Fixture f;
  auto answer = f.call(R"({"cmd":"plugin:process|restart"})", "popup");
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok());
  EXPECT_TRUE(f.recording->calls.empty());
}

TEST(Bridge, MalformedMessagesAreRefused) {
  Fixture f;
  for (const char* message : {"", "not json", "[]", R"({"args":{}})", R"({"cmd":""})", R"({"cmd":7})",
                              R"({"cmd":"plugin:process|restart","args":[1]})"}) {
    auto answer = f.call(message);
    ASSERT_TRUE(answer) << message;
    EXPECT_FALSE(answer->ok()) << message;
    EXPECT_NE(answer->error().find("malformed"), std::string::npos) << message;
  }
  EXPECT_TRUE(f.recording->calls.empty());
}

TEST(Bridge, OnlyTheHolderOfThePageKeyIsHeard) {
  Fixture f;
  const std::string request = R"({"cmd":"plugin:process|restart"})";
  std::string wrong = f.bridge.key().text();
  wrong.back() = wrong.back() == '0' ? '1' : '0';
  // What a frame without the key can send: the bare request, a guess, the key without its separator.
  for (const std::string& message : {request, wrong + "\n" + request, f.bridge.key().text() + request,
                                     "\n" + request, std::string()}) {
    const auto before = f.captured->records.size();
    auto answer = f.raw(message);
    ASSERT_TRUE(answer) << message;
    EXPECT_FALSE(answer->ok()) << message;
    ASSERT_EQ(f.captured->records.size(), before + 1) << "one log line per refusal";
    EXPECT_EQ(f.captured->records.back().message, "refused a message that did not come from the interface's main frame");
  }
  EXPECT_TRUE(f.recording->calls.empty());
  // Each run has its own key.
  Fixture other;
  EXPECT_NE(other.bridge.key().text(), f.bridge.key().text());
  EXPECT_EQ(f.bridge.key().text().size(), 64u);
}

TEST(Bridge, ControlCharactersInCommandsDoNotSplitLogLines) {
  Fixture f;
  f.call(R"({"cmd":"plugin:x|y\nERROR forged line"})");
  ASSERT_FALSE(f.captured->records.empty());
  for (const auto& r : f.captured->records) EXPECT_EQ(r.message.find('\n'), std::string::npos);
}

TEST(Bridge, ReplyEncoding) {
  EXPECT_EQ(json::parse(encode_bridge_reply(json{{"v", 1}})), (json{{"ok", true}, {"value", {{"v", 1}}}}));
  EXPECT_EQ(json::parse(encode_bridge_reply(Error{"nope \"x\""})), (json{{"ok", false}, {"error", "nope \"x\""}}));
  // A failure that still kept a file names it, so the page can use it.
  EXPECT_EQ(json::parse(encode_bridge_reply(Error{"device gone", "/r/1.wav"})),
            (json{{"ok", false}, {"error", "device gone"}, {"path", "/r/1.wav"}}));
}

TEST(Services, RegisteredInOrderAndEachAnswersItsOwnCommands) {
  Logger log;
  PageEvents events;
  ProcessControl process;
  ServiceRegistry registry;
  NativeParts parts;
  parts.notifier = {[] { return true; }, [](Notice) -> Result<Unit> { return Unit{}; }};
  register_default_services(registry, log, std::move(parts), events, process, LoggingOptions{});
  EXPECT_EQ(registry.order(),
            (std::vector<std::string>{"updater", "process", "mic-recorder", "opener", "notification", "log"}));
  for (const char* plugin : {"updater", "process", "mic-recorder", "opener", "notification", "log"}) {
    std::optional<Result<json>> answer;
    registry.find(plugin)->handle("no_such_command", json::object(), [&](Result<json> r) { answer = std::move(r); });
    ASSERT_TRUE(answer) << plugin;
    ASSERT_FALSE(answer->ok()) << plugin;
    EXPECT_NE(answer->error().find("no command no_such_command"), std::string::npos) << answer->error();
  }
}

TEST(StartupScripts, OnlyTheBridgeAndPageStateScriptsCarryTheKey) {
  const PageKey key;
  EXPECT_NE(bridge_script(key.text()).find('"' + key.text() + '"'), std::string::npos);
  EXPECT_NE(page_state_script(json{{"session", json::object()}, {"cookies", json::object()}}, true, key.text())
                .find('"' + key.text() + '"'),
            std::string::npos);
  EXPECT_EQ(link_interception_script().find(key.text()), std::string::npos);
}

TEST(StartupScripts, LogEventCannotBreakOutOfItsString) {
  const auto script = log_event_script(
      {LogLevel::Info, {}, "t", "a\"); alert(1); (\"\u2028</script>"});
  EXPECT_EQ(script.find("\u2028"), std::string::npos);
  EXPECT_NE(script.find("\\u2028"), std::string::npos);
  EXPECT_NE(script.find(R"(a\"); alert(1))"), std::string::npos);
  EXPECT_TRUE(script.starts_with("window.dispatchEvent(new CustomEvent(\"corvane:log\""));
}

}  // namespace
}  // namespace corvane
