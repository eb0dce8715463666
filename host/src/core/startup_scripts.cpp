#include "core/startup_scripts.h"

#include <nlohmann/json.hpp>

namespace corvane {

std::string bridge_script() {
  // postMessage is captured now so a page script replacing it later cannot
  // intercept commands; replies are {"ok":...} records (see encode_bridge_reply).
  return R"JS((() => {
  if (window.__CORVANE_HOST__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[")JS" +
         std::string(kBridgeChannel) + R"JS("];
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const toError = (e) => (e instanceof Error ? e : new Error(String(e)));
  const invoke = (command, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(toError(e));
    }
    return post(message).then(
      (raw) => {
        const reply = JSON.parse(raw);
        if (reply.ok) return reply.value;
        throw new Error(reply.error);
      },
      (e) => {
        throw toError(e);
      },
    );
  };
  Object.defineProperty(window, "__CORVANE_HOST__", {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";
}

std::string link_interception_script() {
  return R"JS((() => {
  const outward = ["http:", "https:", "mailto:", "tel:"];
  // Bubbling on window runs after the page's own handlers, so a click they
  // cancelled is seen as defaultPrevented and left alone.
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!outward.includes(url.protocol)) return;
    event.preventDefault();
    const host = window.__CORVANE_HOST__;
    if (!host) return;
    host.invoke("plugin:opener|open_url", { url: url.href }).catch((e) => console.error("[opener]", e));
  });
})();
)JS";
}

std::string page_event_script(std::string_view name, const nlohmann::json& detail) {
  // ensure_ascii also escapes U+2028/U+2029, which end a JS statement.
  const auto text = detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  const auto quoted = nlohmann::json(std::string(name)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(" + quoted + ", { detail: " + text + " }));";
}

std::string log_event_script(const LogRecord& record) {
  const nlohmann::json detail = {
      {"level", std::string(level_name(record.level))},
      {"target", record.target},
      {"message", record.message},
  };
  return page_event_script(kLogEventName, detail);
}

}  // namespace corvane
