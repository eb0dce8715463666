// Session storage and cookies kept across restarts: the page mirrors them
// over their own channel and the next document starts from the mirror.
#include <chrono>

#include "core/startup_scripts.h"
#include "platform/linux/linux_host.h"

namespace corvane::platform {
namespace {

constexpr const char* kTarget = "corvane::page-state";

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Refuses the update when the view is gone or keyed_message yields nothing. Otherwise it hands the
// message to page_state.update, stamped with the current wall-clock time. On success it rebuilds
// the startup script so the next document starts from the new state. The reply is an empty string
// on success and the error text otherwise. Every path returns TRUE because each one answers
// through reply_with.
gboolean on_page_state_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  JSCContext* context = jsc_value_get_context(value);
  const auto message = keyed_message(*host, value);
  if (host->view == nullptr || !message) {
    host->parts.log.warn(kTarget, "refused an update that did not come from the interface's main frame");
    reply_with(reply, context, "refused");
    return TRUE;
  }
  const auto updated = host->parts.page_state.update(*message, now_ms());
  if (!updated) {
    host->parts.log.warn(kTarget, "refused an update: " + updated.error());
    reply_with(reply, context, updated.error());
    return TRUE;
  }
  refresh_page_state_script(host);
  reply_with(reply, context, "");
  return TRUE;
}

}  // namespace

// The old script is removed before the new one is added, so only one copy runs in later documents.
// The second argument is true only until on_load_changed in window.cpp sees the first committed
// load and sets session_restored.
void refresh_page_state_script(LinuxHost* host) {
  if (host->page_state_script != nullptr) {
    webkit_user_content_manager_remove_script(host->content, host->page_state_script);
    webkit_user_script_unref(host->page_state_script);
  }
  host->page_state_script = new_user_script(page_state_script(
      host->parts.page_state.snapshot(now_ms()), !host->session_restored, host->parts.bridge.key().text()));
  webkit_user_content_manager_add_script(host->content, host->page_state_script);
}

void install_page_state(LinuxHost* host, WebKitUserContentManager* content) {
  connect_channel(content, kPageStateChannel, on_page_state_message, host);
  // host->content must be set before the refresh, which adds the script to it.
  host->content = content;
  refresh_page_state_script(host);
}

}  // namespace corvane::platform
