/*
 * Turns a request path into a decompressed asset from the embedded table. resolve normalises the
 * path and tries candidate keys through the binary search in find; serve decompresses the chosen
 * entry's Brotli block and picks a MIME type from its key and bytes. The table is held as a
 * borrowed span, so it must outlive the server.
 */
#include "core/asset_server.h"

#include <brotli/decode.h>

#include <algorithm>

#include "core/mime.h"

namespace corvane {
namespace {

constexpr std::string_view kTarget = "corvane::assets";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Needs two characters after '%'; a short or non-hex escape such as "%4" or "%zz" is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// `size` is the exact decompressed length stored with the entry; any other length, as from a
// corrupt stream, is an error.
Result<std::string> brotli_decompress(std::string_view compressed, std::size_t size) {
  std::string out(size, '\0');
  std::size_t decoded = size;
  const auto status = BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const uint8_t*>(compressed.data()),
                                              &decoded, reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) return Error{"corrupt asset block"};
  return out;
}

const EmbeddedAsset* AssetServer::find(std::string_view key) const {
  // lower_bound requires the table to be sorted by key in ascending order.
  const auto it = std::lower_bound(table_.begin(), table_.end(), key,
                                   [](const EmbeddedAsset& a, std::string_view k) { return a.key < k; });
  return it != table_.end() && it->key == key ? &*it : nullptr;
}

const EmbeddedAsset* AssetServer::resolve(std::string_view request_path) const {
  std::string_view raw = request_path;
  // Only one trailing slash is removed, and before decoding, so an encoded "%2F" at the end stays.
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  if (const auto* hit = find("/" + path)) return hit;
  // Example: "/settings/" becomes "settings" and tries "/settings", "/settings.html",
  // "/settings/index.html", then "/index.html"; when the table has the index, every path ends at
  // an entry.
  const std::string candidates[] = {path + ".html", path + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    log_.debug(kTarget, "asset " + path + " not found, trying " + candidate);
    if (const auto* hit = find("/" + candidate)) return hit;
  }
  return nullptr;
}

Result<ServedAsset> AssetServer::serve(std::string_view request_path) const {
  const EmbeddedAsset* asset = resolve(request_path);
  if (asset == nullptr) return Error{"asset not found: " + std::string(request_path)};
  auto body = brotli_decompress(asset->brotli, asset->size);
  if (!body) return Error{body.error() + ": " + std::string(asset->key)};
  ServedAsset served{std::string(asset->key), std::move(body).value(), {}};
  // Typed from the key that answered, not the request path, so "/settings" served by "/index.html"
  // is HTML.
  served.mime_type = guess_mime_type(served.key, served.body);
  return served;
}

}  // namespace corvane
