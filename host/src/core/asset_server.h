#pragma once
// Answers a requested path from the asset table: every interface route ends
// at the index document.
#include <span>
#include <string>
#include <string_view>

#include "core/asset_table.h"
#include "core/logger.h"
#include "core/result.h"

namespace corvane {

struct ServedAsset {
  std::string key;       // the table entry that answered, e.g. "/index.html"
  std::string body;      // decompressed bytes
  std::string mime_type;
};

// Percent-decodes a URL path; a malformed escape is kept as it is.
std::string percent_decode(std::string_view text);

class AssetServer {
 public:
  AssetServer(std::span<const EmbeddedAsset> table, Logger& log) : table_(table), log_(log) {}

  // The table key that serves `request_path`, after the fallbacks, or none.
  const EmbeddedAsset* resolve(std::string_view request_path) const;
  Result<ServedAsset> serve(std::string_view request_path) const;

 private:
  const EmbeddedAsset* find(std::string_view key) const;

  std::span<const EmbeddedAsset> table_;
  Logger& log_;
};

Result<std::string> brotli_decompress(std::string_view compressed, std::size_t size);

}  // namespace corvane
