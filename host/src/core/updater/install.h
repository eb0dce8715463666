#pragma once
// Unpacking a release archive and putting it in place of the installed
// application folder, all or nothing.
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/result.h"

namespace corvane::updater {

// The file that marks a folder as a Corvane application folder, written by
// scripts/make-release.sh into every release. The installed layout is
// <prefix>/lib/corvane/ holding the executable `corvane` and this marker (the
// launcher <prefix>/bin/corvane links to it); only such a folder is replaced.
inline constexpr const char* kAppMarker = ".corvane-app";

// Unpacks a gzip-compressed tar archive into `dest` (an existing, empty
// folder). Refuses absolute names, "..", links that resolve outside `dest`
// (through other links too), and anything but files, folders and links.
Result<Unit> unpack_tar_gz(std::string_view archive, const std::filesystem::path& dest);

// Exchanges two folders; after it `staged` holds what `installed` held.
using DirectorySwap = std::function<Result<Unit>(const std::filesystem::path& staged,
                                                 const std::filesystem::path& installed)>;

// Unpacks `archive` into a sibling of `app_dir`, checks that it holds the
// executable `executable_name` and the marker, then swaps it in. Refuses an
// `app_dir` without the marker (a shared folder, a build folder). On any
// failure `app_dir` is left exactly as it was.
Result<Unit> install_archive(std::string_view archive, const std::filesystem::path& app_dir,
                             std::string_view executable_name, const DirectorySwap& swap);

}  // namespace corvane::updater
