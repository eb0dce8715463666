#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::main_api {

inline constexpr std::size_t kWorkspaceNameMaxChars = 80;
inline constexpr std::size_t kMaxInvitationsPerRequest = 50;

struct NameCheck {
  std::string name;   // normalised
  std::string error;  // empty when the name may be saved
};

// Counts code points; none when the text is not valid UTF-8 or holds a
// control character (C0, DEL or C1).
std::optional<std::size_t> countPrintable(std::string_view text);

// Trims the name and collapses every run of white space to one space, then
// applies the rules: not empty, no control characters, valid UTF-8, at most
// 80 characters (code points, not bytes).
NameCheck checkWorkspaceName(std::string_view raw);

// A plausible address: one "@", a local part, a domain with a dot inside, no
// spaces or control characters, at most 254 bytes. Expects the normalised form.
bool isValidEmail(std::string_view email);

}  // namespace corvane::main_api
