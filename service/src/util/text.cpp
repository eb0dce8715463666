#include "util/text.hpp"

namespace corvane::util {

// Strips the six ASCII whitespace characters, which include \f and \v. All-whitespace input yields
// an empty string.
std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx). For example, "é" is two bytes but
// counts as 1.
std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace corvane::util
