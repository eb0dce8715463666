// Opener, notification and process services with the system replaced by fakes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bridge.h"
#include "core/native_services.h"
#include "service_call.h"
#include "test_log.h"

namespace corvane {
namespace {

using nlohmann::json;

Result<json> call(Service& service, std::string_view command, const json& args) {
  return test::call_service(service, command, args);
}

struct Opened {
  std::mutex m;
  std::vector<std::string> urls;
};

TEST(Opener, OnlyWebMailAndPhoneAddressesLeaveTheWindow) {
  Logger log;
  auto opened = std::make_shared<Opened>();
  OpenerService opener(
      {[opened](const std::string& url) -> Result<Unit> {
         std::lock_guard lock(opened->m);
         opened->urls.push_back(url);
         return Unit{};
       },
       [](const std::filesystem::path&) -> Result<Unit> { return Unit{}; }},
      log);

  for (const char* url : {"https://example.com/a?b=c", "http://example.com", "HTTPS://EXAMPLE.COM", "mailto:a@b.c",
                          "tel:+123456"}) {
    const auto r = call(opener, "open_url", {{"url", url}});
    EXPECT_TRUE(r.ok()) << url << ": " << r.error();
  }
  const std::pair<const char*, const char*> refused[] = {
      {"ftp://example.com/x", "the url scheme \"ftp\" is not allowed"},
      {"file:///etc/passwd", "the url scheme \"file\" is not allowed"},
      {"javascript:alert(1)", "the url scheme \"javascript\" is not allowed"},
      {"corvane://app/index.html", "the url scheme \"corvane\" is not allowed"},
      {"smb://host/share", "the url scheme \"smb\" is not allowed"},
      {"/relative/path", "not an address that can be opened"},
      {"https://example.com/\nsecond-line", "the url contains control characters"},
  };
  for (const auto& [url, text] : refused) {
    const auto r = call(opener, "open_url", {{"url", url}});
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error(), text) << url;
  }
  EXPECT_FALSE(call(opener, "open_url", {{"url", "https://x"}, {"with", "firefox"}}).ok());
  EXPECT_FALSE(call(opener, "open_url", json::object()).ok());
  std::lock_guard lock(opened->m);
  EXPECT_EQ(opened->urls, (std::vector<std::string>{"https://example.com/a?b=c", "http://example.com",
                                                    "HTTPS://EXAMPLE.COM", "mailto:a@b.c", "tel:+123456"}));
}

TEST(Opener, SystemFailuresAndRevealArguments) {
  Logger log;
  auto captured = test::capture(log);
  std::vector<std::string> revealed;
  OpenerService opener({[](const std::string&) -> Result<Unit> { return Error{"no handler"}; },
                        [&revealed](const std::filesystem::path& p) -> Result<Unit> {
                          revealed.push_back(p.string());
                          return Unit{};
                        }},
                       log);
  const auto r = call(opener, "open_url", {{"url", "https://example.com/?token=secret"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "no handler");
  for (const auto& rec : captured->records) EXPECT_EQ(rec.message.find("secret"), std::string::npos);

  EXPECT_TRUE(call(opener, "reveal_item_in_dir", {{"path", "/tmp"}}).ok());
  EXPECT_FALSE(call(opener, "reveal_item_in_dir", {{"path", "tmp"}}).ok());
  EXPECT_FALSE(call(opener, "reveal_item_in_dir", {{"path", "/definitely/not/here"}}).ok());
  EXPECT_EQ(revealed, std::vector<std::string>{"/tmp"});
}

TEST(Opener, ThePermissionSetAndTheServiceAgree) {
  const auto permissions = default_permission_set();
  for (const char* url : {"https://a", "http://a", "mailto:a@b", "tel:1", "ftp://a", "file:///x", "javascript:x"}) {
    EXPECT_EQ(permissions.check("main", "plugin:opener|open_url", {{"url", url}}).allowed(), is_openable_url(url))
        << url;
  }
}

TEST(Notifications, PermissionFollowsTheSystemAndSendValidates) {
  Logger log;
  auto captured = test::capture(log);
  std::atomic<bool> available{true};
  std::vector<std::pair<std::string, std::string>> shown;
  std::vector<std::function<void()>> clicks;
  std::mutex m;
  PageEvents events;
  std::vector<std::pair<std::string, json>> dispatched;
  events.set_target([&](const std::string& name, const json& detail) { dispatched.emplace_back(name, detail); });
  NotificationService service({[&available] { return available.load(); },
                               [&](Notice notice) -> Result<Unit> {
                                 std::lock_guard lock(m);
                                 shown.emplace_back(notice.title, notice.body);
                                 clicks.push_back(std::move(notice.clicked));
                                 return Unit{};
                               }},
                              log, &events);
  int presented = 0;
  service.set_presenter([&presented] { ++presented; });
  EXPECT_EQ(call(service, "is_permission_granted", json::object()).value(), json(true));
  EXPECT_EQ(call(service, "request_permission", json::object()).value(), json("granted"));
  EXPECT_TRUE(call(service, "notify", {{"title", "Ada"}, {"body", "private words"}}).ok());
  EXPECT_TRUE(call(service, "notify", {{"title", "No body"}}).ok());
  EXPECT_FALSE(call(service, "notify", {{"body", "no title"}}).ok());
  EXPECT_FALSE(call(service, "notify", {{"title", "x"}, {"body", 5}}).ok());
  EXPECT_FALSE(call(service, "notify", {{"title", "x"}, {"data", "c1"}}).ok());
  EXPECT_FALSE(call(service, "notify", {{"title", "x"}, {"data", {{"pad", std::string(5000, 'a')}}}}).ok());
  EXPECT_TRUE(call(service, "notify", {{"title", "With data"}, {"data", {{"channelId", "c1"}}}}).ok());
  {
    std::lock_guard lock(m);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {"Ada", "private words"}, {"No body", ""}, {"With data", ""}}));
    // A click brings the window forward and hands the page the notification's data.
    ASSERT_EQ(clicks.size(), 3u);
    clicks[2]();
    clicks[1]();
  }
  EXPECT_EQ(presented, 2);
  EXPECT_EQ(dispatched, (std::vector<std::pair<std::string, json>>{
                            {kNotificationEventName, {{"action", "click"}, {"data", {{"channelId", "c1"}}}}},
                            {kNotificationEventName, {{"action", "click"}, {"data", nullptr}}}}));
  for (const auto& rec : captured->records) EXPECT_EQ(rec.message.find("private words"), std::string::npos);

  available = false;
  EXPECT_EQ(call(service, "is_permission_granted", json::object()).value(), json(false));
  EXPECT_EQ(call(service, "request_permission", json::object()).value(), json("denied"));
  EXPECT_FALSE(call(service, "notify", {{"title", "x"}}).ok());
}

TEST(Process, ExitAndRestartEndTheLoopOnce) {
  Logger log;
  ProcessControl control;
  int quits = 0;
  control.set_quit([&quits] { ++quits; });
  ProcessService service(control, log);
  EXPECT_TRUE(call(service, "restart", json::object()).ok());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(control.ending(), ProcessControl::Ending::Restart);
  // A later exit does not turn the restart into an exit.
  EXPECT_TRUE(call(service, "exit", {{"code", 3}}).ok());
  EXPECT_EQ(control.ending(), ProcessControl::Ending::Restart);

  ProcessControl other;
  ProcessService exiting(other, log);
  EXPECT_TRUE(call(exiting, "exit", {{"code", 3}}).ok());
  EXPECT_EQ(other.ending(), ProcessControl::Ending::Exit);
  EXPECT_EQ(other.code(), 3);
  EXPECT_FALSE(call(exiting, "spawn", json::object()).ok());
}

}  // namespace
}  // namespace corvane
