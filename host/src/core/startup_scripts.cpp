/*
 * Builds the JavaScript the host injects into its web view. The bridge posts key-prefixed JSON
 * commands to a native channel and exposes a frozen invoke function. The page-state script
 * restores and mirrors sessionStorage and an in-memory cookie jar to the host. A click handler
 * routes outward links to the opener command, and one-line scripts dispatch CustomEvents. Every
 * embedded value is JSON-encoded with non-ASCII escaped, so no text can end its literal.
 */
#include "core/startup_scripts.h"

#include <nlohmann/json.hpp>

namespace corvane {

namespace {

// A JS string literal; ensure_ascii also escapes U+2028/U+2029, which end a JS statement.
std::string js_string(std::string_view text) {
  // Invalid UTF-8 is replaced instead of throwing, so any input yields a literal.
  return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Each message is the key, a newline, then {cmd, args} as JSON, with missing args sent as {}. A
// reply with ok false rejects with an Error holding reply.error, plus reply.path when present. The
// early return on an existing global keeps a second injection from redefining the non-configurable
// property. The getUserMedia wrapper awaits the begin announcement before calling the original,
// and announces the end in finally, whether the call succeeds or throws.
std::string bridge_script(std::string_view key) {
  // postMessage and JSON.stringify are captured now so a page script replacing
  // them later cannot intercept commands; the key only ever meets string
  // concatenation, which no page script can hook. Replies are {"ok":...}
  // records (see encode_bridge_reply).
  return R"JS((() => {
  if (window.__CORVANE_HOST__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[)JS" +
         js_string(kBridgeChannel) + R"JS(];
  if (!channel) return;
  const key = )JS" + js_string(key) + R"JS(;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const toError = (e) => (e instanceof Error ? e : new Error(String(e)));
  const invoke = (command, args) => {
    let message;
    try {
      message = stringify({ cmd: String(command), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(toError(e));
    }
    return post(key + "\n" + message).then(
      (raw) => {
        const reply = JSON.parse(raw);
        if (reply.ok) return reply.value;
        const error = new Error(reply.error);
        // A file the failed operation still produced (a recording cut short).
        if (typeof reply.path === "string") error.path = reply.path;
        throw error;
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

  // The host grants the camera and microphone only while this document has a
  // request of its own open, so a frame inside it cannot use the grant.
  const media = handlers[)JS" +
         js_string(kMediaChannel) + R"JS(];
  const devices = window.MediaDevices && window.MediaDevices.prototype;
  if (!media || !devices || typeof devices.getUserMedia !== "function") return;
  const announce = media.postMessage.bind(media);
  const getUserMedia = devices.getUserMedia;
  Object.defineProperty(devices, "getUserMedia", {
    configurable: true,
    writable: true,
    value: async function (constraints) {
      await announce(key + "\nbegin");
      try {
        return await getUserMedia.call(this, constraints);
      } finally {
        announce(key + "\nend").catch(() => {});
      }
    },
  });
})();
)JS";
}

// Saved session items are restored only when asked and only into an empty sessionStorage. The
// wrappers run the original method first. For sessionStorage only, they queue one microtask, so
// several writes in one task send a single snapshot. The snapshot must hold session and cookies
// objects, since the script iterates both.
std::string page_state_script(const nlohmann::json& snapshot, bool restore_session, std::string_view key) {
  // ensure_ascii also escapes U+2028/U+2029, which end a JS statement.
  const auto data = snapshot.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // Cookies exist only in the jar: reading prunes expired entries and joins the pairs with "; ".
  // Setting keeps Max-Age over Expires. A past expiry deletes the cookie, so "a=1; Max-Age=0"
  // removes a, while "a=1" stores it with no expiry. Each set sends the whole jar.
  return R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[)JS" +
         js_string(kPageStateChannel) + R"JS(];
  if (!channel) return;
  const key = )JS" + js_string(key) + R"JS(;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const send = (state) => post(key + "\n" + stringify(state)).catch((e) => console.error("[page state]", e));
  const saved = )JS" + data + R"JS(;
  const session = window.sessionStorage;
  const storage = Storage.prototype;
  const native = { setItem: storage.setItem, removeItem: storage.removeItem, clear: storage.clear };
  if ()JS" + (restore_session ? "true" : "false") + R"JS( && session.length === 0) {
    for (const [key, value] of Object.entries(saved.session)) {
      try { native.setItem.call(session, key, value); } catch { /* over quota: keep what fits */ }
    }
  }
  const sessionItems = () => {
    const items = {};
    for (let i = 0; i < session.length; i += 1) {
      const key = session.key(i);
      items[key] = session.getItem(key);
    }
    return items;
  };
  let queued = false;
  const flushSession = () => {
    queued = false;
    send({ session: sessionItems() });
  };
  for (const name of Object.keys(native)) {
    const original = native[name];
    Object.defineProperty(storage, name, {
      configurable: true,
      writable: true,
      value: function (...args) {
        const result = original.apply(this, args);
        if (this === session && !queued) {
          queued = true;
          queueMicrotask(flushSession);
        }
        return result;
      },
    });
  }
  // Catches writes that bypass the methods (sessionStorage.key = value).
  window.addEventListener("pagehide", flushSession);

  // document.cookie for this origin, with the attributes a page uses: Max-Age
  // (before Expires), Expires; Path and Domain do not apply to one origin.
  const jar = new Map(Object.entries(saved.cookies));
  const prune = () => {
    const now = Date.now();
    for (const [name, cookie] of jar) if (cookie.expires !== null && cookie.expires <= now) jar.delete(name);
  };
  Object.defineProperty(Document.prototype, "cookie", {
    configurable: true,
    enumerable: true,
    get() {
      prune();
      return [...jar].map(([name, cookie]) => (name === "" ? cookie.value : name + "=" + cookie.value)).join("; ");
    },
    set(text) {
      const [pair, ...attributes] = String(text).split(";");
      const eq = pair.indexOf("=");
      const name = eq < 0 ? "" : pair.slice(0, eq).trim();
      const value = (eq < 0 ? pair : pair.slice(eq + 1)).trim();
      let maxAge = null;
      let expires = null;
      for (const attribute of attributes) {
        const at = attribute.indexOf("=");
        const key = (at < 0 ? attribute : attribute.slice(0, at)).trim().toLowerCase();
        const raw = at < 0 ? "" : attribute.slice(at + 1).trim();
        if (key === "max-age" && /^-?\d+$/.test(raw)) maxAge = Date.now() + Number(raw) * 1000;
        else if (key === "expires" && !Number.isNaN(Date.parse(raw))) expires = Date.parse(raw);
      }
      const until = maxAge !== null ? maxAge : expires;
      if (until !== null && until <= Date.now()) jar.delete(name);
      else jar.set(name, { value, expires: until });
      send({ cookies: Object.fromEntries(jar) });
    },
  });
})();
)JS";
}

// Acts only on plain primary clicks on an anchor, found through composedPath, that targets _blank
// or is clicked with Ctrl or Shift. Only http, https, mailto and tel URLs are taken over. Their
// navigation is cancelled even when no bridge exists.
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

// Name and detail are both JSON-encoded: name x with detail {"a":1} gives window.dispatchEvent(new
// CustomEvent("x", { detail: {"a":1} }));
std::string page_event_script(std::string_view name, const nlohmann::json& detail) {
  // ensure_ascii also escapes U+2028/U+2029, which end a JS statement.
  const auto text = detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  const auto quoted = nlohmann::json(std::string(name)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(" + quoted + ", { detail: " + text + " }));";
}

// Sends the level's name, target and message under kLogEventName, for page listeners.
std::string log_event_script(const LogRecord& record) {
  const nlohmann::json detail = {
      {"level", std::string(level_name(record.level))},
      {"target", record.target},
      {"message", record.message},
  };
  return page_event_script(kLogEventName, detail);
}

}  // namespace corvane
