#pragma once
// The Linux backend's shared state and the pieces each of its files installs
// into the window: bridge transport, page-state mirror, notifications,
// shortcuts, and the page policy (navigation, new windows, permissions).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace corvane::platform {

struct LinuxHost {
  HostParts parts;
  RunOptions options;
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;  // owned by the view
  WebKitUserScript* page_state_script = nullptr;
  bool session_restored = false;  // only the first document restores session storage
  bool fullscreen = false;
  bool test_script_started = false;
  int loads_finished = 0;
  int media_requests = 0;  // camera and microphone requests of the interface's own document now open
};

// Runs `fn` on the main thread (at once when already there).
void run_on_main(std::function<void()> fn);

// --- script messages (bridge_transport.cpp) ----------------------------------

using MessageHandler = gboolean (*)(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);
// Registers `channel` as a script message handler with reply.
void connect_channel(WebKitUserContentManager* content, std::string_view channel, MessageHandler handler,
                     LinuxHost* host);
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text);
// A script for the top frame of the interface's own documents only.
WebKitUserScript* new_user_script(const std::string& source);
void add_user_script(WebKitUserContentManager* manager, const std::string& source);
// The message after the page key when it is a string that opens with it
// (that is, when the interface's main frame sent it); none otherwise.
std::optional<std::string> keyed_message(const LinuxHost& host, JSCValue* value);

void install_bridge(LinuxHost* host, WebKitUserContentManager* content);

// --- session storage and cookies (page_state_mirror.cpp) ---------------------

void install_page_state(LinuxHost* host, WebKitUserContentManager* content);
// The next document starts from the latest mirrored state.
void refresh_page_state_script(LinuxHost* host);

// --- the page's Notification interface (notifications.cpp) ------------------

void initialize_notification_permission(LinuxHost* host, WebKitWebContext* context);
void install_notifications(LinuxHost* host);
// Answers a notification permission request; false when `request` is another kind.
bool answer_notification_permission(LinuxHost* host, WebKitPermissionRequest* request);

// --- shortcuts (shortcuts.cpp) -----------------------------------------------

void install_shortcuts(LinuxHost* host);

// --- navigation, new windows, permissions (page_policy.cpp) ------------------

// The media channel; call before the view exists.
void install_media_channel(LinuxHost* host, WebKitUserContentManager* content);
// Navigation and new-window decisions, permission requests, failed loads.
void install_page_policy(LinuxHost* host);

}  // namespace corvane::platform
