#pragma once
// Where the window may go. The interface lives at one origin; addresses meant
// for other programs leave through the opener, and nothing else replaces it,
// except the few pages of other programs named in the configuration (the
// payment provider's checkout), which send the window back to the interface.
#include <span>
#include <string>
#include <string_view>

namespace corvane {

// Origin of the embedded interface.
inline constexpr const char* kAppOrigin = "corvane://app";

// True for addresses of the embedded interface ("corvane://app" and below).
bool is_app_address(std::string_view uri);

// "scheme://host[:port]" of an http(s) address, lower-cased and without the
// scheme's default port; empty for anything else (other schemes, user info).
std::string web_origin(std::string_view url);

// `uri` as it may be written to the log: without its query, fragment and user
// information, which can carry an invitation token, a payment session or a
// password.
std::string loggable_address(std::string_view uri);

// The in-window page prefix for the payment checkout pages of the service
// whose main API answers at `main_api_url`; empty when that is no web address.
std::string checkout_pages(std::string_view main_api_url);

// True when `uri` lies under one of `prefixes` ("http://host:port/path/"):
// the same origin and a path below the prefix's, without dot segments.
bool is_in_window_page(std::string_view uri, std::span<const std::string> prefixes);

enum class Navigation { Proceed, OpenOutside, Refuse };

struct NavigationDecision {
  Navigation action;
  std::string scheme;  // the only part of the address that may be logged
};

// A document about to replace the interface in the window's main frame.
// `in_window` names the other programs' pages that may show there.
NavigationDecision decide_main_frame(std::string_view uri, std::span<const std::string> in_window = {});

// A page's request for a window of its own (target "_blank", window.open):
// there is one window, so outward addresses go to the opener and the rest is refused.
NavigationDecision decide_new_window(std::string_view uri);

// A navigation before it is known whether it loads the main frame or a
// subframe: mail and telephone addresses leave at once, the schemes a frame
// can show go on (the main frame's answer is checked again with
// decide_main_frame), anything else is refused.
NavigationDecision decide_any_frame(std::string_view uri);

}  // namespace corvane
