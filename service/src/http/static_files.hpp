#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "http/message.hpp"

namespace corvane::http {

// Maps a URL path (still percent-encoded) to a file below `root`. None when
// the path is malformed or would lead outside `root` (.., encoded slashes,
// symbolic links pointing elsewhere).
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view urlPath);

std::string_view contentTypeFor(const std::filesystem::path& file);

// Reads a regular file into a 200 answer; none when it cannot be read.
std::optional<Response> fileResponse(const std::filesystem::path& file);

// The built interface: existing files as they are, and the index document for
// route-like paths (no file extension) so that the app's own router handles them.
Response serveWeb(const std::optional<std::filesystem::path>& webRoot, const Request& req);

// Stored files below `cdnRoot`, addressed by the path after "/cdn/".
Response serveCdn(const std::filesystem::path& cdnRoot, std::string_view pathAfterPrefix);

}  // namespace corvane::http
