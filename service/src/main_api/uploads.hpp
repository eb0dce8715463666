#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The rules of POST /main/upload that need no database: sizes, Base64 and the
// name a stored file gets.
namespace corvane::main_api {

inline constexpr std::size_t kMaxUploadBytes = 25 * 1024 * 1024;
// Room for the largest file as Base64 (4/3 of it) plus the other fields.
inline constexpr std::size_t kUploadBodyLimit = 35 * 1024 * 1024;
inline constexpr const char* kFileTooLargeText = "File is too large (at most 25 MiB)";
inline constexpr std::size_t kMaxFileNameChars = 255;
inline constexpr std::size_t kMaxContentTypeBytes = 255;

// Bytes that standard, padded Base64 of this length decodes to, read from the
// length and padding alone; none when no such text has this length.
std::optional<std::size_t> decodedSize(std::string_view base64);
// Standard alphabet with padding, nothing else (no whitespace, no data-URL
// prefix); none when the text is not that.
std::optional<std::string> decodeBase64(std::string_view base64);

// The extension a stored file keeps: the name's own, lower-cased with its dot,
// when it is a common, inert file type; else empty. Anything a browser would
// run or render as a page (html, svg, js…) is stored without one.
std::string storedExtension(std::string_view fileName);

}  // namespace corvane::main_api
