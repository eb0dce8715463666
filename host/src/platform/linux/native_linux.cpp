// Opener and notifications through GIO, D-Bus and libnotify.
#include <gio/gio.h>
#include <libnotify/notify.h>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/native.h"

namespace corvane::platform {
namespace {

std::string take_error(GError* error) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

Result<Unit> launch_default(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return Error{take_error(error)};
  return Unit{};
}

// The file manager's D-Bus interface selects the item; without one, the folder is opened.
Result<Unit> reveal(const std::filesystem::path& item) {
  gchar* uri = g_filename_to_uri(item.c_str(), nullptr, nullptr);
  if (uri == nullptr) return Error{"cannot make an address for " + item.string()};
  const std::string item_uri = uri;
  g_free(uri);

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus != nullptr) {
    const gchar* uris[] = {item_uri.c_str(), nullptr};
    GVariant* answer = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(bus);
    if (answer != nullptr) {
      g_variant_unref(answer);
      return Unit{};
    }
  }
  g_clear_error(&error);
  gchar* folder = g_filename_to_uri(item.parent_path().c_str(), nullptr, nullptr);
  if (folder == nullptr) return Error{"cannot make an address for " + item.parent_path().string()};
  auto opened = launch_default(folder);
  g_free(folder);
  return opened;
}

}  // namespace

OpenerFacilities opener_facilities() { return OpenerFacilities{launch_default, reveal}; }

namespace {

using Clicked = std::function<void()>;

void on_default_action(NotifyNotification*, char*, gpointer data) {
  const auto* clicked = static_cast<const Clicked*>(data);
  if (*clicked) (*clicked)();
}

void free_clicked(gpointer data) { std::unique_ptr<Clicked>(static_cast<Clicked*>(data)).reset(); }

// libnotify drops a notification's action handlers with the object, so it
// lives until the server reports it closed; before that a click could never arrive.
void on_closed(NotifyNotification* notification, gpointer) { g_object_unref(notification); }

Result<Unit> show_notice(Notice notice) {
  // Notification servers read the body as markup (links, remote images): the
  // message's text is shown as text.
  gchar* escaped = g_markup_escape_text(notice.body.c_str(), -1);
  NotifyNotification* n = notify_notification_new(notice.title.c_str(), notice.body.empty() ? nullptr : escaped, nullptr);
  g_free(escaped);
  if (notice.clicked) {
    auto clicked = std::make_unique<Clicked>(std::move(notice.clicked));
    notify_notification_add_action(n, "default", "Open", on_default_action, clicked.release(), free_clicked);
  }
  // Connected first: the server may close it before show() returns here.
  g_signal_connect(n, "closed", G_CALLBACK(on_closed), nullptr);
  GError* error = nullptr;
  if (!notify_notification_show(n, &error)) {
    g_object_unref(n);
    return Error{"the notification could not be shown: " + take_error(error)};
  }
  return Unit{};
}

}  // namespace

Notifier notifier(const std::string& app_name) {
  return Notifier{
      [app_name] {
        static std::once_flag once;
        static bool ready = false;
        std::call_once(once, [&] { ready = notify_init(app_name.c_str()) != FALSE; });
        return ready;
      },
      show_notice,
  };
}

}  // namespace corvane::platform
