#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::util {

// `text` without leading and trailing ASCII white space.
std::string trimmed(std::string_view text);

// Characters of UTF-8 text (continuation bytes not counted), for length rules
// stated in characters.
std::size_t utf8Length(std::string_view text);

}  // namespace corvane::util
