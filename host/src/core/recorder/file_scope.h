#pragma once
// Which local files the page may fetch through the host's file-serving
// address scheme: regular files inside one folder, named without links.
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace corvane::recorder {

// `requested` is the absolute path from the address, already percent-decoded.
// Answers the file to serve, or an error that the scheme answers as "not found".
Result<std::filesystem::path> resolve_served_file(const std::filesystem::path& folder, std::string_view requested);

}  // namespace corvane::recorder
