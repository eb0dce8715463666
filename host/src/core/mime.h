#pragma once
#include <string>
#include <string_view>

namespace corvane {

// MIME type for a served file: the extension decides when it is a known one;
// otherwise the leading bytes are sniffed.
std::string guess_mime_type(std::string_view path, std::string_view content);

}  // namespace corvane
