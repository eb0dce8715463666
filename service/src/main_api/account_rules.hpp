#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::main_api {

inline constexpr std::size_t kPersonNameMaxChars = 100;
inline constexpr std::size_t kPasswordMinChars = 6;
inline constexpr std::size_t kPasswordMaxChars = 256;

struct PersonNameCheck {
  std::string name;   // trimmed
  std::string error;  // empty when the name may be saved
};

// A first or last name: trimmed, then 1 to 100 characters (code points), no
// control characters. `label` starts the error text ("First name").
PersonNameCheck checkPersonName(std::string_view raw, std::string_view label);

// The error text for a new password of the wrong length, or empty.
std::string newPasswordError(std::string_view password);

}  // namespace corvane::main_api
