// Sends a notification through libnotify to a notification server of the
// test's own on a private D-Bus session bus, and checks what the server got.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/logger.h"
#include "core/native_services.h"
#include "platform/native.h"
#include "child_process.h"
#include "service_call.h"
#include "test_files.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kInterface = R"XML(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)XML";

struct Shown {
  std::string app, summary, body;
  std::vector<std::string> actions;  // key, label, key, label, ...
};

// A bus daemon and, on it, a notification server answering on its own thread.
class NotificationServer {
 public:
  explicit NotificationServer(const fs::path& dir)
      : address_("unix:path=" + (dir / "bus").string()),
        daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_},
                test::environment_with({})) {
    for (int i = 0; i < 100 && daemon_.started() && !fs::exists(dir / "bus"); ++i) std::this_thread::sleep_for(50ms);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [this] { return owned_ || failed_; });
  }
  ~NotificationServer() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  bool ready() {
    std::lock_guard lock(mutex_);
    return owned_;
  }
  const std::string& address() const { return address_; }
  std::vector<Shown> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  // What a person clicking the `n`th notification (from 1) sets off: its
  // "default" action, then its closing. (GDBus connections may be used from
  // any thread.)
  void click(guint32 n) {
    std::lock_guard lock(mutex_);
    const char* path = "/org/freedesktop/Notifications";
    const char* iface = "org.freedesktop.Notifications";
    g_dbus_connection_emit_signal(bus_, nullptr, path, iface, "ActionInvoked", g_variant_new("(us)", n, "default"),
                                  nullptr);
    g_dbus_connection_emit_signal(bus_, nullptr, path, iface, "NotificationClosed", g_variant_new("(uu)", n, 2u),
                                  nullptr);
  }

 private:
  void serve() {
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    guint registration = 0, name = 0;
    if (bus != nullptr) {
      {
        std::lock_guard lock(mutex_);
        bus_ = bus;
      }
      static const GDBusInterfaceVTable vtable = {&NotificationServer::on_call, nullptr, nullptr, {}};
      registration = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
      name = g_bus_own_name_on_connection(
          bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, gpointer self) { static_cast<NotificationServer*>(self)->set(true); },
          [](GDBusConnection*, const gchar*, gpointer self) { static_cast<NotificationServer*>(self)->set(false); },
          this, nullptr);
      g_main_loop_run(loop_);
      g_bus_unown_name(name);
      g_dbus_connection_unregister_object(bus, registration);
      {
        std::lock_guard lock(mutex_);
        bus_ = nullptr;
      }
      g_object_unref(bus);
    } else {
      g_clear_error(&error);
      set(false);
    }
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
  }

  void set(bool owned) {
    std::lock_guard lock(mutex_);
    owned_ = owned;
    failed_ = !owned;
    changed_.notify_all();
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    const std::string_view name = method;
    if (name == "Notify") {
      const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      guint32 replaces = 0;
      g_variant_get_child(parameters, 0, "&s", &app);
      g_variant_get_child(parameters, 1, "u", &replaces);
      g_variant_get_child(parameters, 2, "&s", &icon);
      g_variant_get_child(parameters, 3, "&s", &summary);
      g_variant_get_child(parameters, 4, "&s", &body);
      Shown shown{app, summary, body, {}};
      GVariantIter* actions = nullptr;
      g_variant_get_child(parameters, 5, "as", &actions);
      const gchar* action = nullptr;
      while (g_variant_iter_next(actions, "&s", &action)) shown.actions.emplace_back(action);
      g_variant_iter_free(actions);
      guint32 id = 0;
      {
        std::lock_guard lock(self->mutex_);
        self->shown_.push_back(std::move(shown));
        id = static_cast<guint32>(self->shown_.size());
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (name == "GetCapabilities") {
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "corvane", "1", "1.2"));
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  std::string address_;
  test::ChildProcess daemon_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  GDBusConnection* bus_ = nullptr;
  bool owned_ = false;
  bool failed_ = false;
  std::vector<Shown> shown_;
};

TEST(Notifications, ReachTheDesktopsNotificationServer) {
  test::TempDir dir;
  NotificationServer server(dir.path());
  ASSERT_TRUE(server.ready()) << "no private session bus (dbus-daemon)";
  // Before anything in this process opens the session bus.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", server.address().c_str(), 1);

  Logger log;
  PageEvents events;
  std::mutex m;
  std::vector<std::pair<std::string, nlohmann::json>> dispatched;
  events.set_target([&](const std::string& name, const nlohmann::json& detail) {
    std::lock_guard lock(m);
    dispatched.emplace_back(name, detail);
  });
  NotificationService service(platform::notifier("Corvane"), log, &events);
  const auto granted = test::call_service(service, "is_permission_granted");
  ASSERT_TRUE(granted) << granted.error();
  EXPECT_EQ(granted.value(), true);

  const struct {
    nlohmann::json args;
    Shown expected;
  } cases[] = {
      // Servers read bodies as markup: the text arrives escaped, so it shows as written.
      {{{"title", "Ada Lovelace in #general"}, {"body", "Lunch at 12 <b>sharp</b> & <a href=\"x\">go</a>?"},
        {"data", {{"channelId", "c1"}}}},
       {"Corvane", "Ada Lovelace in #general", "Lunch at 12 &lt;b&gt;sharp&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;go&lt;/a&gt;?",
        {"default", "Open"}}},
      {{{"title", "Only a title"}}, {"Corvane", "Only a title", "", {"default", "Open"}}},
  };
  for (const auto& c : cases) {
    const auto sent = test::call_service(service, "notify", c.args);
    ASSERT_TRUE(sent) << sent.error();
  }
  const auto shown = server.shown();
  ASSERT_EQ(shown.size(), 2u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].app, cases[i].expected.app);
    EXPECT_EQ(shown[i].summary, cases[i].expected.summary);
    EXPECT_EQ(shown[i].body, cases[i].expected.body);
    EXPECT_EQ(shown[i].actions, cases[i].expected.actions);
  }

  // Clicking the first one reaches the page with its data. libnotify hands
  // the server's signals to the default main context, which the host's
  // event loop runs; here the test runs it.
  server.click(1);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  auto arrived = [&] {
    std::lock_guard lock(m);
    return !dispatched.empty();
  };
  while (!arrived() && std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(10ms);
  }
  {
    std::lock_guard lock(m);
    ASSERT_EQ(dispatched.size(), 1u);
    EXPECT_EQ(dispatched[0].first, kNotificationEventName);
    EXPECT_EQ(dispatched[0].second, (nlohmann::json{{"action", "click"}, {"data", {{"channelId", "c1"}}}}));
  }
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace corvane
