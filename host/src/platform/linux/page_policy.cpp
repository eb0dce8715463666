// What the page may do to the window: where its frames navigate, whether it
// gets new windows, and which permission requests the host grants.
//
// WebKitGTK tells navigations apart from answers: a navigation decision does
// not say which frame it is for, an answer's does. So mail and telephone
// addresses leave at the navigation, and a main-frame document from anywhere
// but the interface is stopped at its answer (web addresses then go to the
// opener), while subframes may show what frames show. The configured checkout
// pages are the one exception: the payment provider sends the window back to
// the interface, which the default browser could never open. Such a page gets
// none of the interface's powers: the bridge script and its key, host events
// and the media grant are all tied to the interface's own origin.
#include <string>

#include "core/navigation.h"
#include "core/startup_scripts.h"
#include "platform/linux/linux_host.h"

namespace corvane::platform {
namespace {

constexpr const char* kTarget = "corvane::window";

std::string request_uri(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// Carries out `decision` for `uri`; true when the navigation may go on.
bool apply(LinuxHost* host, const NavigationDecision& decision, const std::string& uri, const char* what) {
  const std::string scheme = decision.scheme.empty() ? std::string("unnamed") : decision.scheme;
  switch (decision.action) {
    case Navigation::Proceed:
      return true;
    case Navigation::OpenOutside:
      host->parts.log.info(kTarget, std::string(what) + ": a " + scheme + " address goes to the default handler");
      if (host->parts.open_outside) host->parts.open_outside(uri);
      return false;
    case Navigation::Refuse:
      // Only the scheme: addresses can carry tokens.
      host->parts.log.warn(kTarget, std::string(what) + ": refused a " + scheme + " address");
      return false;
  }
  return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const auto uri = request_uri(webkit_navigation_action_get_request(action));
      if (apply(host, decide_any_frame(uri), uri, "navigation")) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const auto uri = request_uri(webkit_navigation_action_get_request(action));
      apply(host, decide_new_window(uri), uri, "new window");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const auto uri = request_uri(webkit_response_policy_decision_get_request(response));
      const auto& in_window = host->parts.config.in_window_pages;
      if (apply(host, decide_main_frame(uri, in_window), uri, "main frame")) return FALSE;  // the default: show it
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Marks on the view: the shown document is a checkout page; the host is
// already taking the window back to the interface from it.
constexpr const char* kShowsCheckout = "corvane-shows-checkout";
constexpr const char* kReturning = "corvane-returning";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* host = static_cast<LinuxHost*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const bool checkout = uri != nullptr && is_in_window_page(uri, host->parts.config.in_window_pages);
  g_object_set_data(G_OBJECT(view), kShowsCheckout, GINT_TO_POINTER(checkout ? 1 : 0));
  g_object_set_data(G_OBJECT(view), kReturning, nullptr);
}

struct PendingLoad {
  WebKitWebView* view;  // a reference of its own
  std::string uri;
};

void load_when_idle(WebKitWebView* view, const std::string& uri) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer p) -> gboolean {
        const auto* pending = static_cast<PendingLoad*>(p);
        webkit_web_view_load_uri(pending->view, pending->uri.c_str());
        return G_SOURCE_REMOVE;
      },
      new PendingLoad{WEBKIT_WEB_VIEW(g_object_ref(view)), uri},
      [](gpointer p) {
        auto* pending = static_cast<PendingLoad*>(p);
        g_object_unref(pending->view);
        delete pending;
      });
}

// A main-frame load from elsewhere that failed before its answer (an
// unreachable address) would otherwise put WebKit's error page in place of
// the interface; a web address still goes to the browser, which shows its own.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  const std::string address = uri != nullptr ? uri : "";
  if (is_app_address(address)) {
    // WebKit follows no redirect from http(s) to another scheme, so a checkout
    // page's way back (a 303 to "/payment-verification") ends here. Any link
    // of that page could go there; the host takes that step for it, once.
    if (g_object_get_data(G_OBJECT(view), kShowsCheckout) != nullptr &&
        g_object_get_data(G_OBJECT(view), kReturning) == nullptr) {
      g_object_set_data(G_OBJECT(view), kReturning, GINT_TO_POINTER(1));
      host->parts.log.info(kTarget, "a checkout page sends the window back to the interface");
      load_when_idle(view, address);
      return TRUE;
    }
    host->parts.log.error(kTarget, "loading " + loggable_address(address) + " failed: " + (error ? error->message : "?"));
    return FALSE;
  }
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return TRUE;  // stopped by the policy above
  }
  const auto decision = decide_main_frame(address, host->parts.config.in_window_pages);
  if (decision.action == Navigation::Proceed) {
    // A checkout page that cannot be reached: the interface stays in place.
    host->parts.log.warn(kTarget, "a checkout page could not be loaded: " + std::string(error ? error->message : "?"));
    return TRUE;
  }
  apply(host, decision, address, "failed main frame");
  return TRUE;
}

// --- camera and microphone ---------------------------------------------------

bool view_shows_interface(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && is_app_address(uri);
}

gboolean on_media_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                          gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  JSCContext* context = jsc_value_get_context(value);
  const auto message = keyed_message(*host, value);
  if (message == "begin") {
    ++host->media_requests;
  } else if (message == "end") {
    if (host->media_requests > 0) --host->media_requests;
  } else {
    host->parts.log.warn(kTarget, "refused a media announcement that did not come from the interface's main frame");
  }
  reply_with(reply, context, "");
  return TRUE;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto* host = static_cast<LinuxHost*>(data);
  if (answer_notification_permission(host, request)) return TRUE;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const std::string what = std::string(webkit_user_media_permission_is_for_audio_device(media) ? "microphone" : "") +
                             (webkit_user_media_permission_is_for_audio_device(media) &&
                                      webkit_user_media_permission_is_for_video_device(media)
                                  ? " and "
                                  : "") +
                             (webkit_user_media_permission_is_for_video_device(media) ? "camera" : "");
    // WebKit does not say which frame asks: only a request the interface's
    // main frame announced is granted, never screen capture.
    const bool granted = host->media_requests > 0 && view_shows_interface(view) &&
                         !webkit_user_media_permission_is_for_display_device(media);
    if (granted) {
      host->parts.log.info(kTarget, "granted the " + what + " to the interface");
      webkit_permission_request_allow(request);
    } else {
      host->parts.log.warn(kTarget, "refused the " + what + " to a frame other than the interface");
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }
  return FALSE;  // WebKit's default answer
}

}  // namespace

void install_media_channel(LinuxHost* host, WebKitUserContentManager* content) {
  connect_channel(content, kMediaChannel, on_media_message, host);
}

void install_page_policy(LinuxHost* host) {
  g_signal_connect(host->view, "decide-policy", G_CALLBACK(on_decide_policy), host);
  g_signal_connect(host->view, "load-changed", G_CALLBACK(on_load_changed), host);
  g_signal_connect(host->view, "load-failed", G_CALLBACK(on_load_failed), host);
  g_signal_connect(host->view, "permission-request", G_CALLBACK(on_permission_request), host);
  // The interface's calls capture the microphone and camera.
  WebKitSettings* settings = webkit_web_view_get_settings(host->view);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_webrtc(settings, TRUE);
}

}  // namespace corvane::platform
