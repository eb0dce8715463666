/*
 * Validates account input before it is saved. checkPersonName trims a name and returns it with an
 * error text, prefixed by the caller's label, when the name is empty, too long or holds control
 * characters. newPasswordError checks only a password's length, counted in characters rather than
 * bytes.
 */
#include "main_api/account_rules.hpp"

#include "main_api/org_admin_rules.hpp"

namespace corvane::main_api {

namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  auto begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  // Keeps the bytes from the first non-space to the last, so "  Ann \n" yields "Ann"; a text that
  // is all whitespace has already returned empty.
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// Request bodies are parsed JSON, so the text is valid UTF-8: every byte that
// does not continue a sequence starts a character.
std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  // A byte counts unless its top two bits are 10, so "é" (two bytes) counts once and "abc" counts
  // three.
  for (char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return count;
}

}  // namespace

PersonNameCheck checkPersonName(std::string_view raw, std::string_view label) {
  PersonNameCheck out{std::string(trimmed(raw)), {}};
  const std::string what(label);
  if (out.name.empty()) {
    out.error = what + " is required";
    return out;
  }
  auto count = countPrintable(out.name);
  if (!count) {
    out.error = what + " cannot contain control characters";
  } else if (*count > kPersonNameMaxChars) {
    out.error = what + " must be " + std::to_string(kPersonNameMaxChars) + " characters or fewer";
  }
  return out;
}

std::string newPasswordError(std::string_view password) {
  auto count = characters(password);
  if (count < kPasswordMinChars) {
    return "New password must be at least " + std::to_string(kPasswordMinChars) + " characters";
  }
  if (count > kPasswordMaxChars) {
    return "New password must be " + std::to_string(kPasswordMaxChars) + " characters or fewer";
  }
  return {};
}

}  // namespace corvane::main_api
