// Linux backend: GtkApplication with one window holding a WebKitGTK web view.
#include <glib-unix.h>

#include <csignal>
#include <string>

#include "core/navigation.h"
#include "core/startup_scripts.h"
#include "platform/linux/linux_host.h"
#include "platform/linux/scheme.h"

namespace corvane::platform {
namespace {

constexpr const char* kTarget = "corvane::window";

// --- page lifecycle --------------------------------------------------------

void on_test_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  // Logs either the error message or the result as compact JSON, then frees the error or the
  // value.
  auto* host = static_cast<LinuxHost*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    host->parts.log.error(kTarget, std::string("test script failed: ") + (error ? error->message : "?"));
    g_clear_error(&error);
    return;
  }
  // A null JSON string is logged as "undefined".
  char* json = jsc_value_to_json(value, 0);
  host->parts.log.info(kTarget, std::string("test script result: ") + (json ? json : "undefined"));
  g_free(json);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  // A commit means the old document is gone, so the camera request count resets and page_ended
  // runs. Only the first commit flips session_restored and rebuilds the page-state script. After
  // that, every later document gets the script built with the flag false.
  if (event == WEBKIT_LOAD_COMMITTED) {
    // The previous document is gone: what it held in the host (a recording,
    // an open camera request) ends with it.
    host->media_requests = 0;
    if (host->parts.page_ended) host->parts.page_ended();
    if (!host->session_restored) {
      host->session_restored = true;
      refresh_page_state_script(host);
    }
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  host->parts.log.info(kTarget, "main frame loaded: " + loggable_address(uri ? uri : ""));
  // Counting starts at 1: the third finished load passes load=3 to the test script.
  ++host->loads_finished;
  // The test script runs on the first finished load only, unless test_script_each_load asks for
  // every load.
  if (!host->options.test_script.empty() && (!host->test_script_started || host->options.test_script_each_load)) {
    host->test_script_started = true;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "load", "i", host->loads_finished);
    // A length of -1 means the body is NUL-terminated. The dictionary of arguments is ended into
    // the call's parameters, and the host is passed through to on_test_script_done.
    webkit_web_view_call_async_javascript_function(view, host->options.test_script.c_str(), -1,
                                                   g_variant_dict_end(&arguments), nullptr, nullptr, nullptr,
                                                   on_test_script_done, host);
  }
}

// Host events (log records, updater progress) reach only the interface's own document.
void deliver(LinuxHost* host, const std::string& script) {
  if (host->view == nullptr) return;
  const char* uri = webkit_web_view_get_uri(host->view);
  // Nothing is sent once the window is closed or while a foreign address is shown.
  if (uri == nullptr || !is_app_address(uri)) return;
  webkit_web_view_evaluate_javascript(host->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// --- window ------------------------------------------------------------------

WebKitWebContext* create_context(LinuxHost* host) {
  const auto& dirs = host->parts.dirs;
  const std::string data = dirs.data_dir.string();
  const std::string cache = dirs.cache_dir.string();
  // Web storage and caches are rooted in the per-user app folders. Cookies persist in an SQLite
  // file inside the data folder.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  const std::string cookies = (dirs.data_dir / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // Both schemes are registered on the context before the view that uses them is created.
  register_app_scheme(context, host->parts.assets, host->parts.log);
  register_file_scheme(context, host->parts.recordings_dir, host->parts.log);
  initialize_notification_permission(host, context);
  return context;
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  // Later activations keep the window that already exists.
  if (host->window != nullptr) return;
  // Only the first window configuration is used.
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
  // The channels are installed on the content manager before the view is created with it.
  // install_page_state also stores the manager in host for later script refreshes.
  install_bridge(host, content);
  install_page_state(host, content);
  install_media_channel(host, content);

  WebKitWebContext* context = create_context(host);
  host->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  // The view holds the context and content manager, so the local references are dropped here.
  g_object_unref(context);
  g_object_unref(content);
  webkit_settings_set_user_agent(webkit_web_view_get_settings(host->view), cfg.user_agent.c_str());
  g_signal_connect(host->view, "load-changed", G_CALLBACK(on_load_changed), host);
  install_page_policy(host);
  if (host->options.mock_capture) {
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(host->view), TRUE);
  }
  install_notifications(host);

  gtk_container_add(GTK_CONTAINER(host->window), GTK_WIDGET(host->view));
  // Closing the window (Ctrl+W, the title bar) destroys it before the loop ends.
  g_signal_connect(host->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* h = static_cast<LinuxHost*>(data);
                     h->view = nullptr;
                     h->window = nullptr;
                     h->content = nullptr;
                     h->media_requests = 0;
                     if (h->parts.page_ended) h->parts.page_ended();
                   }),
                   host);
  install_shortcuts(host);

  // The script is built on the caller's thread. Only deliver runs on the main loop, through
  // run_on_main.
  host->parts.relay.set_target([host](const LogRecord& record) {
    run_on_main([host, script = log_event_script(record)] { deliver(host, script); });
  });
  host->parts.events.set_target([host](const std::string& name, const nlohmann::json& detail) {
    run_on_main([host, script = page_event_script(name, detail)] { deliver(host, script); });
  });

  // The first document is the app origin followed by start_path.
  const std::string uri = std::string(kAppOrigin) + host->options.start_path;
  webkit_web_view_load_uri(host->view, uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(host->window));
  gtk_widget_grab_focus(GTK_WIDGET(host->view));
}

}  // namespace

Result<Unit> run(HostParts parts, const RunOptions& options) {
  // Returns an error before anything is created when no display can be opened.
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
  LinuxHost host{parts, options};
  // G_APPLICATION_NON_UNIQUE lets each start run its own instance instead of handing off to a
  // running one.
  host.app = gtk_application_new(parts.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(host.app, "activate", G_CALLBACK(on_activate), &host);
  // A terminating signal quits like Ctrl+Q so web storage is written out.
  for (int sig : {SIGTERM, SIGINT}) {
    // G_SOURCE_CONTINUE keeps the handler installed, so a repeated signal quits again.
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
  // The targets are cleared before host, a local, goes out of scope, so the services stop calling
  // into it.
  parts.process.set_quit(nullptr);
  parts.events.set_target(nullptr);
  parts.relay.set_target(nullptr);
  // A window still open at quit is destroyed, and its destroy handler also clears the host fields.
  if (host.window != nullptr) gtk_widget_destroy(GTK_WIDGET(host.window));
  host.view = nullptr;
  host.window = nullptr;
  // Drops the reference kept by the last refresh_page_state_script.
  if (host.page_state_script != nullptr) webkit_user_script_unref(host.page_state_script);
  g_object_unref(host.app);
  // A nonzero loop status becomes an error naming that status.
  if (status != 0) return Error{"the event loop ended with status " + std::to_string(status)};
  return Unit{};
}

}  // namespace corvane::platform
