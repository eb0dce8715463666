#include "core/navigation.h"

#include "core/permissions.h"

namespace corvane {
namespace {

bool one_of(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  for (auto s : schemes) {
    if (scheme == s) return true;
  }
  return false;
}

}  // namespace

bool is_app_address(std::string_view uri) {
  const std::string_view origin = kAppOrigin;
  if (!uri.starts_with(origin)) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
         uri[origin.size()] == '#';
}

NavigationDecision decide_main_frame(std::string_view uri) {
  if (is_app_address(uri)) return {Navigation::Proceed, "corvane"};
  auto scheme = url_scheme(uri);
  if (one_of(scheme, {"http", "https", "mailto", "tel"})) return {Navigation::OpenOutside, std::move(scheme)};
  return {Navigation::Refuse, std::move(scheme)};
}

NavigationDecision decide_new_window(std::string_view uri) {
  auto decision = decide_main_frame(uri);
  if (decision.action == Navigation::Proceed) decision.action = Navigation::Refuse;
  return decision;
}

NavigationDecision decide_any_frame(std::string_view uri) {
  if (is_app_address(uri)) return {Navigation::Proceed, "corvane"};
  auto scheme = url_scheme(uri);
  if (one_of(scheme, {"mailto", "tel"})) return {Navigation::OpenOutside, std::move(scheme)};
  // What frames of a page show; a main frame that would show one is stopped at its answer.
  if (one_of(scheme, {"http", "https", "about", "data", "blob"})) return {Navigation::Proceed, std::move(scheme)};
  return {Navigation::Refuse, std::move(scheme)};
}

}  // namespace corvane
