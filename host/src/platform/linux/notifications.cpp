// The page's own Notification interface, backed by the notification service
// so the page and the service never disagree.
#include "core/navigation.h"
#include "platform/linux/linux_host.h"

namespace corvane::platform {
namespace {

// `new Notification(...)` in the page is shown by the notification service.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  host->parts.notifications.send(title != nullptr ? title : "", body != nullptr ? body : "", [](Result<Unit>) {});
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
}

}  // namespace corvane::platform
