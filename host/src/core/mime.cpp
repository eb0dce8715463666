/*
 * Chooses a MIME type for an asset. guess_mime_type trusts a known extension of the last path
 * segment, compared without case; otherwise sniff inspects the content: known binary signatures
 * first, then markup at the start of the text, and finally a NUL test that separates binary from
 * plain text.
 */
#include "core/mime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace corvane {
namespace {

// The array size must match the number of entries; lookup walks them in order, so the first match
// wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kByExtension{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain; charset=utf-8"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"pdf", "application/pdf"},
}};

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Content shorter than the signature yields a shorter substring and so never matches.
bool starts_with(std::string_view content, std::string_view magic) { return content.substr(0, magic.size()) == magic; }

std::string_view sniff(std::string_view content) {
  using namespace std::string_view_literals;
  if (starts_with(content, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with(content, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts_with(content, "GIF87a"sv) || starts_with(content, "GIF89a"sv)) return "image/gif";
  if (starts_with(content, "RIFF"sv) && content.substr(8, 4) == "WEBP"sv) return "image/webp";
  if (starts_with(content, "RIFF"sv) && content.substr(8, 4) == "WAVE"sv) return "audio/wav";
  if (starts_with(content, "\x00\x00\x01\x00"sv)) return "image/x-icon";
  if (starts_with(content, "wOF2"sv)) return "font/woff2";
  if (starts_with(content, "wOFF"sv)) return "font/woff";
  if (starts_with(content, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with(content, "%PDF-"sv)) return "application/pdf";

  std::size_t i = 0;
  // A UTF-8 byte order mark and leading whitespace are skipped before looking for markup.
  if (starts_with(content, "\xef\xbb\xbf"sv)) i = 3;
  while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
  // Only the first 64 characters are lowered and checked.
  const std::string head = lower(content.substr(i, 64));
  if (head.starts_with("<!doctype html") || head.starts_with("<html")) return "text/html; charset=utf-8";
  // An XML declaration counts as SVG only when "<svg" appears within the first 512 bytes.
  if (head.starts_with("<svg") || (head.starts_with("<?xml") && lower(content.substr(0, 512)).find("<svg") != std::string::npos)) {
    return "image/svg+xml";
  }
  if (head.starts_with("<?xml")) return "application/xml";

  // A NUL byte in the first 512 bytes marks the content as binary; empty content counts as text.
  const bool binary = std::any_of(content.begin(), content.begin() + std::min<std::size_t>(content.size(), 512),
                                  [](char c) { return c == '\0'; });
  return binary ? "application/octet-stream" : "text/plain; charset=utf-8";
}

}  // namespace

std::string guess_mime_type(std::string_view path, std::string_view content) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A name ending in a dot has no extension, and ".hidden" yields "hidden", which is unknown and
  // goes to sniffing. Example: "/assets/App.JS" gives "js" and text/javascript.
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    const std::string ext = lower(name.substr(dot + 1));
    for (const auto& [known, type] : kByExtension) {
      if (known == ext) return std::string(type);
    }
  }
  return std::string(sniff(content));
}

}  // namespace corvane
