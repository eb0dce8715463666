#include "core/navigation.h"

#include <algorithm>
#include <cctype>

#include "core/permissions.h"

namespace corvane {
namespace {

bool one_of(std::string_view scheme, std::initializer_list<std::string_view> schemes) {
  for (auto s : schemes) {
    if (scheme == s) return true;
  }
  return false;
}

struct WebUrl {
  std::string origin;
  std::string_view path;
};

// Splits an http(s) address into its origin and path; none for anything else.
bool split_web_url(std::string_view url, WebUrl& out) {
  const auto scheme = url_scheme(url);
  if (!one_of(scheme, {"http", "https"})) return false;
  std::string_view rest = url.substr(scheme.size() + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string authority(rest.substr(0, authority_end));
  // User info makes "trusted.host@elsewhere" look like the trusted host.
  if (authority.empty() || authority.find_first_of("@\\ ") != std::string::npos) return false;
  std::transform(authority.begin(), authority.end(), authority.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // WebKit drops a default port; the configured address may spell it out.
  const std::string_view default_port = scheme == "http" ? ":80" : ":443";
  const auto host_end = authority.starts_with('[') ? authority.find(']') + 1 : authority.rfind(':');
  if (host_end != std::string::npos && std::string_view(authority).substr(host_end) == default_port) {
    authority.resize(host_end);
  }
  rest.remove_prefix(authority_end);
  const auto path_end = std::min(rest.find_first_of("?#"), rest.size());
  out.origin = scheme + "://" + authority;
  out.path = rest.substr(0, path_end);
  return true;
}

// Dot segments (plain or percent-encoded) could climb out of a path prefix.
bool has_dot_segment(std::string_view path) {
  std::string lowered(path);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lowered.find("%2e") != std::string::npos || lowered.find('\\') != std::string::npos) return true;
  std::size_t start = 0;
  while (start <= lowered.size()) {
    const auto end = std::min(lowered.find('/', start), lowered.size());
    const auto segment = std::string_view(lowered).substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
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

std::string web_origin(std::string_view url) {
  WebUrl parts;
  return split_web_url(url, parts) ? parts.origin : std::string();
}

std::string loggable_address(std::string_view uri) {
  const auto head = uri.substr(0, uri.find_first_of("?#"));
  const auto authority_at = head.find("://");
  if (authority_at == std::string_view::npos) return std::string(head);
  const auto start = authority_at + 3;
  const auto authority = head.substr(start, head.find('/', start) - start);
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(head);
  return std::string(head.substr(0, start)) + std::string(head.substr(start + at + 1));
}

std::string checkout_pages(std::string_view main_api_url) {
  const auto origin = web_origin(main_api_url);
  return origin.empty() ? std::string() : origin + "/payments-sandbox/";
}

bool is_in_window_page(std::string_view uri, std::span<const std::string> prefixes) {
  WebUrl page;
  if (!split_web_url(uri, page) || has_dot_segment(page.path)) return false;
  for (const auto& prefix : prefixes) {
    WebUrl allowed;
    if (!split_web_url(prefix, allowed) || allowed.path.empty()) continue;
    if (page.origin == allowed.origin && page.path.starts_with(allowed.path)) return true;
  }
  return false;
}

NavigationDecision decide_main_frame(std::string_view uri, std::span<const std::string> in_window) {
  if (is_app_address(uri)) return {Navigation::Proceed, "corvane"};
  auto scheme = url_scheme(uri);
  if (is_in_window_page(uri, in_window)) return {Navigation::Proceed, std::move(scheme)};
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
