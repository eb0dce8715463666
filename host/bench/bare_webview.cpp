// Reference for the start-up and memory benchmarks: a bare WebKitGTK window with
// nothing of the desktop host around it.
//
//   corvane-bare-webview                     an empty page
//   corvane-bare-webview URL [SCRIPT_FILE]   the page at URL (the interface served over HTTP)
//
// Prints "loaded" when the main frame finishes loading and "painted" once the page
// has drawn its first screen: two animation frames after the element named by
// CORVANE_BENCH_PAINTED_SELECTOR (default: the body) is in the document. With a
// script file, runs it as an async function body after the load and prints
// "script result: " and its JSON answer. Runs until it is stopped.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Bench {
  std::string script;
  bool script_started = false;
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string paint_probe(const std::string& selector) {
  return "(() => {\n"
         "  const selector = " + json_string(selector) + ";\n"
         "  const post = (text) => window.webkit.messageHandlers.bench.postMessage(text);\n"
         "  const seen = () => {\n"
         "    if (!document.querySelector(selector)) return false;\n"
         "    requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));\n"
         "    return true;\n"
         "  };\n"
         "  const watch = () => {\n"
         "    if (seen()) return;\n"
         "    const observer = new MutationObserver(() => { if (seen()) observer.disconnect(); });\n"
         "    observer.observe(document, { subtree: true, childList: true });\n"
         "  };\n"
         "  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watch); else watch();\n"
         "})();";
}

void print_line(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  print_line(text ? text : "");
  g_free(text);
}

void on_script_done(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    print_line(std::string("script failed: ") + (error ? error->message : "?"));
    g_clear_error(&error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  print_line(std::string("script result: ") + (json ? json : "undefined"));
  g_free(json);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  print_line("loaded");
  auto* bench = static_cast<Bench*>(data);
  if (bench->script.empty() || bench->script_started) return;
  bench->script_started = true;
  webkit_web_view_call_async_javascript_function(view, bench->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_script_done, bench);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Bench bench;
  if (argc > 2) {
    std::ifstream file(argv[2]);
    std::stringstream text;
    text << file.rdbuf();
    bench.script = text.str();
    if (bench.script.empty()) {
      std::fprintf(stderr, "no script in %s\n", argv[2]);
      return 2;
    }
  }
  const char* selector = std::getenv("CORVANE_BENCH_PAINTED_SELECTOR");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), nullptr);
  WebKitUserScript* probe = webkit_user_script_new(paint_probe(selector && *selector ? selector : "body").c_str(),
                                                   WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, probe);
  webkit_user_script_unref(probe);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 900);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  // The desktop host turns these on for calls; with this set, the bare window matches it.
  if (const char* media = std::getenv("CORVANE_BENCH_MEDIA"); media && std::string(media) == "1") {
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_webrtc(settings, TRUE);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &bench);
  if (argc > 1) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  } else {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", "about:blank");
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
