#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::auth {

std::string base64urlEncode(std::string_view bytes);
// None when the text is not unpadded base64url.
std::optional<std::string> base64urlDecode(std::string_view text);

}  // namespace corvane::auth
