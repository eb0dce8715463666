// The page's own Notification interface, backed by the notification service
// so the page and the service never disagree.
#include <memory>

#include "core/navigation.h"
#include "platform/linux/linux_host.h"

namespace corvane::platform {
namespace {

// WebKit objects are released on the main thread, wherever their last user ends.
std::shared_ptr<WebKitNotification> keep(WebKitNotification* notification) {
  g_object_ref(notification);
  return {notification, [](WebKitNotification* n) { run_on_main([n] { g_object_unref(n); }); }};
}

// `new Notification(...)` in the page is shown by the notification service;
// a click brings the window forward and reaches the page's `onclick`.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  Notice notice{title != nullptr ? title : "", body != nullptr ? body : "", {}};
  notice.clicked = [host, page = keep(notification)] {
    host->parts.notifications.present();
    webkit_notification_clicked(page.get());
  };
  host->parts.notifications.send(std::move(notice), [](Result<Unit>) {});
  return TRUE;
}

}  // namespace

bool answer_notification_permission(LinuxHost* host, WebKitPermissionRequest* request) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return false;
  if (host->parts.notifications.permission() == "granted") {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return true;
}

void initialize_notification_permission(LinuxHost* host, WebKitWebContext* context) {
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(kAppOrigin);
  GList* origins = g_list_append(nullptr, origin);
  const bool granted = host->parts.notifications.permission() == "granted";
  webkit_web_context_initialize_notification_permissions(context, granted ? origins : nullptr,
                                                         granted ? nullptr : origins);
  g_list_free(origins);
  webkit_security_origin_unref(origin);
}

void install_notifications(LinuxHost* host) {
  g_signal_connect(host->view, "show-notification", G_CALLBACK(on_show_notification), host);
  host->parts.notifications.set_presenter([host] {
    run_on_main([host] {
      if (host->window != nullptr) gtk_window_present(host->window);
    });
  });
}

}  // namespace corvane::platform
