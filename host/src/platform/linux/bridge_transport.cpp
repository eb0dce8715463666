// The bridge's transport: script messages from the page, replies back to the
// call that sent them. Who may speak is decided by the platform-free Bridge.
#include <memory>

#include "core/startup_scripts.h"
#include "platform/linux/linux_host.h"

namespace corvane::platform {

// The callable lives on the heap until the default main context has run it once. The destroy
// callback deletes it whether or not it ran.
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

// The reply gets its own reference to the value, so the local reference is dropped at once.
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A null world name registers the handler in the default script world. The signal detail is the
// channel name, so each channel reaches only its own handler.
void connect_channel(WebKitUserContentManager* content, std::string_view channel, MessageHandler handler,
                     LinuxHost* host) {
  const std::string name(channel);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), nullptr);
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(handler), host);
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

// A value that is not a string gives none, and so does any message the page key does not open.
std::optional<std::string> keyed_message(const LinuxHost& host, JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  char* text = jsc_value_to_string(value);
  const std::string message(text);
  g_free(text);
  const auto body = host.parts.bridge.key().open(message);
  if (!body) return std::nullopt;
  return std::string(*body);
}

namespace {

// A value that is not a string is still passed on as an empty message, so every call gets an
// answer. The reply and context are referenced here because the answer can arrive later from
// another thread. They are released on the main thread after replying. Returning TRUE tells WebKit
// that the reply will come later.
gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  JSCContext* context = jsc_value_get_context(value);
  std::string message;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = text;
    g_free(text);
  }
  // The bridge itself refuses what the interface's main frame did not send.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  // Every message is attributed to the first configured window, so the windows list must not be
  // empty.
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

}  // namespace

// The channel is registered before the scripts that use it. The bridge script, which carries the
// key, is added before the link interception script.
void install_bridge(LinuxHost* host, WebKitUserContentManager* content) {
  connect_channel(content, kBridgeChannel, on_bridge_message, host);
  add_user_script(content, bridge_script(host->parts.bridge.key().text()));
  add_user_script(content, link_interception_script());
}

}  // namespace corvane::platform
