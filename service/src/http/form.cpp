/*
 * Scans a urlencoded body pair by pair and returns the first pair whose decoded name equals key;
 * pairs whose names fail to decode are skipped.
 */
#include "http/form.hpp"

#include "http/message.hpp"

namespace corvane::http {

std::optional<std::string> formField(std::string_view body, std::string_view key) {
  while (!body.empty()) {
    auto amp = body.find('&');
    auto pair = body.substr(0, amp);
    auto eq = pair.find('=');
    auto name = percentDecode(pair.substr(0, eq), true);
    if (name && *name == key) {
      // A pair without '=' yields an empty value, and a value that fails to decode yields none;
      // the scan does not move on to later pairs.
      return eq == std::string_view::npos ? std::optional<std::string>("") : percentDecode(pair.substr(eq + 1), true);
    }
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace corvane::http
