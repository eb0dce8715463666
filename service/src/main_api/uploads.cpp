/*
 * Handles the database-free side of uploads: predicting and checking decoded Base64 sizes,
 * decoding with libsodium, and choosing a stored file's extension. The upload route calls
 * `decodedSize` to refuse oversized data before allocating. `decodeBase64` calls it to size its
 * buffer and accepts only input that decodes to exactly that many bytes.
 */
#include "main_api/uploads.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "util/ids.hpp"

namespace corvane::main_api {

// Reads only the length and the last two characters, not the alphabet. Examples: "QUJD" gives 3,
// "QUI=" gives 2, "QQ==" gives 1, "" gives 0, and a length of 5 gives none.
std::optional<std::size_t> decodedSize(std::string_view base64) {
  if (base64.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!base64.empty() && base64.back() == '=') ++padding;
  if (base64.size() > 1 && base64[base64.size() - 2] == '=') ++padding;
  return base64.size() / 4 * 3 - padding;
}

std::optional<std::string> decodeBase64(std::string_view base64) {
  auto size = decodedSize(base64);
  if (!size) return std::nullopt;
  util::ensureSodium();
  std::string out(*size, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // A null ignore set means no character is skipped. `end` must reach the end of the input and
  // `len` must equal the predicted size, so trailing garbage, inner whitespace or misplaced
  // padding are refused.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), base64.data(), base64.size(),
                        nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != base64.data() + base64.size() || len != *size) {
    return std::nullopt;
  }
  return out;
}

// Uses the text after the last dot. Examples: "Photo.PNG" gives ".png", "backup.tar.gz" gives
// ".gz", "page.html" and "name." give "", and ".png" gives ".png".
std::string storedExtension(std::string_view fileName) {
  static constexpr std::array<std::string_view, 46> kKnown{
      "png",  "jpg", "jpeg", "gif", "webp", "avif", "heic", "heif", "bmp",  "tif",  "tiff", "ico",
      "wav",  "mp3", "m4a",  "aac", "ogg",  "oga",  "opus", "flac", "weba", "webm", "mp4",  "m4v",
      "mov",  "ogv", "mkv",  "pdf", "txt",  "md",   "csv",  "json", "zip",  "gz",   "tgz",  "7z",
      "doc",  "docx", "xls", "xlsx", "ppt", "pptx", "odt",  "ods",  "odp",  "rtf"};
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == fileName.size()) return {};
  std::string ext(fileName.substr(dot + 1));
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool known = std::find(kKnown.begin(), kKnown.end(), std::string_view(ext)) != kKnown.end();
  return known ? "." + ext : std::string();
}

}  // namespace corvane::main_api
