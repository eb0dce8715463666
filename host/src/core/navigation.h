#pragma once
// Where the window may go. The interface lives at one origin; addresses meant
// for other programs leave through the opener, and nothing else replaces it.
#include <string>
#include <string_view>

namespace corvane {

// Origin of the embedded interface.
inline constexpr const char* kAppOrigin = "corvane://app";

// True for addresses of the embedded interface ("corvane://app" and below).
bool is_app_address(std::string_view uri);

enum class Navigation { Proceed, OpenOutside, Refuse };

struct NavigationDecision {
  Navigation action;
  std::string scheme;  // the only part of the address that may be logged
};

// A document about to replace the interface in the window's main frame.
NavigationDecision decide_main_frame(std::string_view uri);

// A page's request for a window of its own (target "_blank", window.open):
// there is one window, so outward addresses go to the opener and the rest is refused.
NavigationDecision decide_new_window(std::string_view uri);

// A navigation before it is known whether it loads the main frame or a
// subframe: mail and telephone addresses leave at once, the schemes a frame
// can show go on (the main frame's answer is checked again with
// decide_main_frame), anything else is refused.
NavigationDecision decide_any_frame(std::string_view uri);

}  // namespace corvane
