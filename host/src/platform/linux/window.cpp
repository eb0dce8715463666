// Linux backend: GtkApplication with one window holding a WebKitGTK web view.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>

#include "core/startup_scripts.h"
#include "platform/linux/scheme.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

constexpr const char* kTarget = "corvane::window";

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
};

// Runs `fn` on the main thread (at once when already there).
void run_on_main(std::function<void()> fn) {
  auto holder = std::make_unique<std::function<void()>>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      holder.release(), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// --- bridge transport ------------------------------------------------------

void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  JSCContext* context = jsc_value_get_context(value);
  // Only the embedded interface may reach the services, never a page navigated to elsewhere.
  if (!is_app_uri(webkit_web_view_get_uri(host->view))) {
    host->parts.log.warn("corvane::bridge", "refused a command from a page outside the interface");
    reply_with(reply, context, encode_bridge_reply(Error{"the host bridge is not available to this page"}));
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    reply_with(reply, context, encode_bridge_reply(Error{"malformed bridge message"}));
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  const std::string message(text);
  g_free(text);

  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  const std::string& window = host->parts.config.windows.front().label;
  host->parts.bridge.invoke(window, message, [reply, context](Result<nlohmann::json> result) {
    run_on_main([reply, context, text = encode_bridge_reply(result)] {
      reply_with(reply, context, text);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
  return TRUE;
}

WebKitUserScript* new_user_script(const std::string& source) {
  const gchar* allow[] = {"corvane://app/*", nullptr};
  return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
}

void add_user_script(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserScript* script = new_user_script(source);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// --- session storage and cookies ----------------------------------------------

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The next document starts from the latest mirrored state.
void refresh_page_state_script(LinuxHost* host) {
  if (host->page_state_script != nullptr) {
    webkit_user_content_manager_remove_script(host->content, host->page_state_script);
    webkit_user_script_unref(host->page_state_script);
  }
  host->page_state_script =
      new_user_script(page_state_script(host->parts.page_state.snapshot(now_ms()), !host->session_restored));
  webkit_user_content_manager_add_script(host->content, host->page_state_script);
}

gboolean on_page_state_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  JSCContext* context = jsc_value_get_context(value);
  if (host->view == nullptr || !is_app_uri(webkit_web_view_get_uri(host->view)) || !jsc_value_is_string(value)) {
    reply_with(reply, context, "refused");
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  const auto updated = host->parts.page_state.update(text, now_ms());
  g_free(text);
  if (!updated) {
    host->parts.log.warn("corvane::page-state", "refused an update: " + updated.error());
    reply_with(reply, context, updated.error());
    return TRUE;
  }
  refresh_page_state_script(host);
  reply_with(reply, context, "");
  return TRUE;
}

// --- page lifecycle --------------------------------------------------------

void on_test_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    host->parts.log.error(kTarget, std::string("test script failed: ") + (error ? error->message : "?"));
    g_clear_error(&error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  host->parts.log.info(kTarget, std::string("test script result: ") + (json ? json : "undefined"));
  g_free(json);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && !host->session_restored) {
    host->session_restored = true;
    refresh_page_state_script(host);
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  host->parts.log.info(kTarget, std::string("main frame loaded: ") + (uri ? uri : ""));
  if (!host->options.test_script.empty() && !host->test_script_started) {
    host->test_script_started = true;
    webkit_web_view_call_async_javascript_function(view, host->options.test_script.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_test_script_done, host);
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  static_cast<LinuxHost*>(data)->parts.log.error(
      kTarget, std::string("loading ") + (uri ? uri : "") + " failed: " + (error ? error->message : "?"));
  return FALSE;
}

// --- the page's Notification interface --------------------------------------

// `new Notification(...)` in the page is shown by the notification service,
// so the page and the service never disagree.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  host->parts.notifications.send(title != nullptr ? title : "", body != nullptr ? body : "", [](Result<Unit>) {});
  return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  auto* host = static_cast<LinuxHost*>(data);
  if (host->parts.notifications.permission() == "granted") {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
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

// --- shortcuts ---------------------------------------------------------------
//
// The page sees every key first, as a browser gives it: a shortcut runs only
// when the page neither cancelled the key nor used it itself (WebKit already
// does cut, copy, paste and select all in editable content). WebKitGTK hands a
// key to the web process and, when it comes back unhandled, emits it on the
// view again; the view's default handler then declines it and the handlers
// connected after it see exactly those keys. So there are no window
// accelerators, which would take keys before the page.

struct Shortcut {
  guint key;  // lower-case key value
  GdkModifierType modifiers;
  const char* action;  // "win.…" or "app.…"
};

constexpr Shortcut kShortcuts[] = {
    {GDK_KEY_z, GDK_CONTROL_MASK, "win.undo"},
    {GDK_KEY_z, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "win.redo"},
    {GDK_KEY_y, GDK_CONTROL_MASK, "win.redo"},
    {GDK_KEY_x, GDK_CONTROL_MASK, "win.cut"},
    {GDK_KEY_c, GDK_CONTROL_MASK, "win.copy"},
    {GDK_KEY_v, GDK_CONTROL_MASK, "win.paste"},
    {GDK_KEY_a, GDK_CONTROL_MASK, "win.select-all"},
    {GDK_KEY_F11, static_cast<GdkModifierType>(0), "win.toggle-fullscreen"},
    {GDK_KEY_w, GDK_CONTROL_MASK, "win.close"},
    {GDK_KEY_q, GDK_CONTROL_MASK, "app.quit"},
};

void add_editing_action(LinuxHost* host, const char* name, const char* command) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_object_set_data(G_OBJECT(action), "editing-command", const_cast<char*>(command));
  g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* a, GVariant*, gpointer data) {
                     auto* h = static_cast<LinuxHost*>(data);
                     const auto* cmd = static_cast<const char*>(g_object_get_data(G_OBJECT(a), "editing-command"));
                     webkit_web_view_execute_editing_command(h->view, cmd);
                   }),
                   host);
  g_action_map_add_action(G_ACTION_MAP(host->window), G_ACTION(action));
  g_object_unref(action);
}

void add_action(GActionMap* map, const char* name, void (*activate)(GSimpleAction*, GVariant*, gpointer),
                gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", G_CALLBACK(activate), data);
  g_action_map_add_action(map, G_ACTION(action));
  g_object_unref(action);
}

// Runs for keys the page left alone (see above).
gboolean on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  const guint key = gdk_keyval_to_lower(event->keyval);
  for (const auto& shortcut : kShortcuts) {
    if (shortcut.key != key || shortcut.modifiers != modifiers) continue;
    const std::string_view name = shortcut.action;
    GActionGroup* group = name.starts_with("app.") ? G_ACTION_GROUP(host->app) : G_ACTION_GROUP(host->window);
    const std::string action(name.substr(4));
    host->parts.log.debug(kTarget, "shortcut " + std::string(name));
    g_action_group_activate_action(group, action.c_str(), nullptr);
    return TRUE;
  }
  return FALSE;
}

void install_shortcuts(LinuxHost* host) {
  add_editing_action(host, "undo", WEBKIT_EDITING_COMMAND_UNDO);
  add_editing_action(host, "redo", WEBKIT_EDITING_COMMAND_REDO);
  add_editing_action(host, "cut", WEBKIT_EDITING_COMMAND_CUT);
  add_editing_action(host, "copy", WEBKIT_EDITING_COMMAND_COPY);
  add_editing_action(host, "paste", WEBKIT_EDITING_COMMAND_PASTE);
  add_editing_action(host, "select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL);
  add_action(G_ACTION_MAP(host->window), "toggle-fullscreen",
             [](GSimpleAction*, GVariant*, gpointer data) {
               auto* h = static_cast<LinuxHost*>(data);
               if (h->fullscreen) {
                 gtk_window_unfullscreen(h->window);
               } else {
                 gtk_window_fullscreen(h->window);
               }
             },
             host);
  add_action(G_ACTION_MAP(host->window), "close",
             [](GSimpleAction*, GVariant*, gpointer data) { gtk_window_close(static_cast<LinuxHost*>(data)->window); },
             host);
  add_action(G_ACTION_MAP(host->app), "quit",
             [](GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(data)); }, host->app);

  g_signal_connect_after(host->view, "key-press-event", G_CALLBACK(on_unhandled_key), host);
  g_signal_connect(host->window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                     static_cast<LinuxHost*>(data)->fullscreen =
                         (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
                     return FALSE;
                   }),
                   host);
}

// --- window ------------------------------------------------------------------

WebKitWebContext* create_context(LinuxHost* host) {
  const auto& dirs = host->parts.dirs;
  const std::string data = dirs.data_dir.string();
  const std::string cache = dirs.cache_dir.string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  const std::string cookies = (dirs.data_dir / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_app_scheme(context, host->parts.assets, host->parts.log);
  register_file_scheme(context, host->parts.recordings_dir, host->parts.log);
  initialize_notification_permission(host, context);
  return context;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  if (host->window != nullptr) return;
  const WindowConfig& cfg = host->parts.config.windows.front();

  host->window = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(host->window, cfg.title.c_str());
  gtk_window_set_default_size(host->window, cfg.width, cfg.height);
  gtk_window_set_resizable(host->window, cfg.resizable);
  gtk_window_set_decorated(host->window, cfg.decorations);
  gtk_window_set_deletable(host->window, cfg.closable);
  gtk_window_set_keep_above(host->window, cfg.always_on_top);
  gtk_window_set_position(host->window, cfg.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel.data(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + std::string(kBridgeChannel);
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_bridge_message), host);
  add_user_script(content, bridge_script());
  add_user_script(content, link_interception_script());
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kPageStateChannel.data(), nullptr);
  const std::string state_signal = "script-message-with-reply-received::" + std::string(kPageStateChannel);
  g_signal_connect(content, state_signal.c_str(), G_CALLBACK(on_page_state_message), host);
  host->content = content;
  refresh_page_state_script(host);

  WebKitWebContext* context = create_context(host);
  host->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  webkit_settings_set_user_agent(webkit_web_view_get_settings(host->view), cfg.user_agent.c_str());
  g_signal_connect(host->view, "load-changed", G_CALLBACK(on_load_changed), host);
  g_signal_connect(host->view, "load-failed", G_CALLBACK(on_load_failed), host);
  g_signal_connect(host->view, "show-notification", G_CALLBACK(on_show_notification), host);
  g_signal_connect(host->view, "permission-request", G_CALLBACK(on_permission_request), host);

  gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));
  // Closing the window (Ctrl+W, the title bar) destroys it before the loop ends.
  g_signal_connect(host->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* h = static_cast<LinuxHost*>(data);
                     h->view = nullptr;
                     h->window = nullptr;
                     h->content = nullptr;
                   }),
                   host);
  install_shortcuts(host);

  host->parts.relay.set_target([host](const LogRecord& record) {
    run_on_main([host, script = log_event_script(record)] {
      if (host->view != nullptr) {
        webkit_web_view_evaluate_javascript(host->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
      }
    });
  });

  host->parts.events.set_target([host](const std::string& name, const nlohmann::json& detail) {
    run_on_main([host, script = page_event_script(name, detail)] {
      if (host->view != nullptr) {
        webkit_web_view_evaluate_javascript(host->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
      }
    });
  });

  const std::string uri = std::string(kAppOrigin) + host->options.start_path;
  webkit_web_view_load_uri(host->view, uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(host->window));
  gtk_widget_grab_focus(GTK_WIDGET(host->view));
}

}  // namespace

Result<Unit> run(HostParts parts, const RunOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
  LinuxHost host{parts, options};
  host.app = gtk_application_new(parts.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(host.app, "activate", G_CALLBACK(on_activate), &host);
  // A terminating signal quits like Ctrl+Q so web storage is written out.
  for (int sig : {SIGTERM, SIGINT}) {
    g_unix_signal_add(sig, [](gpointer app) -> gboolean {
      g_application_quit(G_APPLICATION(app));
      return G_SOURCE_CONTINUE;
    }, host.app);
  }
  // The process service ends the loop the same way (exit, restart).
  parts.process.set_quit([app = host.app] {
    run_on_main([app] { g_application_quit(G_APPLICATION(app)); });
  });
  const int status = g_application_run(G_APPLICATION(host.app), 0, nullptr);
  parts.process.set_quit(nullptr);
  parts.events.set_target(nullptr);
  parts.relay.set_target(nullptr);
  if (host.window != nullptr) gtk_widget_destroy(GTK_WIDGET(host.window));
  host.view = nullptr;
  host.window = nullptr;
  if (host.page_state_script != nullptr) webkit_user_script_unref(host.page_state_script);
  g_object_unref(host.app);
  if (status != 0) return Error{"the event loop ended with status " + std::to_string(status)};
  return Unit{};
}

}  // namespace corvane::platform
