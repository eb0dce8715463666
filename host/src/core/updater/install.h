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

// Puts the checked release folder `staged` (outside the application's
// parent, readable by the administrator) in place of `installed` with
// administrator rights; `installed` is left as it was on failure.
using ElevatedInstall = std::function<Result<Unit>(const std::filesystem::path& staged,
                                                   const std::filesystem::path& installed)>;

// Whether `dir` holds the marker as a plain file.
bool has_app_marker(const std::filesystem::path& dir);

// Whether the user may create and rename entries in a folder.
using FolderCheck = std::function<bool(const std::filesystem::path&)>;
bool writable_folder(const std::filesystem::path& dir);

// Unpacks `archive` into a sibling of `app_dir`, checks that it holds the
// executable `executable_name` and the marker, then swaps it in. When the
// folder holding `app_dir` is not writable, unpacks into a private temporary
// folder instead and hands that to `elevated` (without it, fails). Refuses an
// `app_dir` without the marker (a shared folder, a build folder). On any
// failure `app_dir` is left exactly as it was.
Result<Unit> install_archive(std::string_view archive, const std::filesystem::path& app_dir,
                             std::string_view executable_name, const DirectorySwap& swap,
                             const ElevatedInstall& elevated = {}, const FolderCheck& writable = writable_folder);

// A release folder fit to be installed: the executable and the marker at its
// top, nothing but files, folders and links inside, every link resolving inside.
Result<Unit> check_release_folder(const std::filesystem::path& dir, std::string_view executable_name);

// The administrator's half of an elevated install: copies `staged` beside
// `app_dir` (set-id bits dropped), checks the copy as above and swaps it in,
// then removes the previous version. Refuses a `staged` that is not an
// absolute, plain folder path or that overlaps `app_dir`, and an `app_dir`
// without the marker.
Result<Unit> install_staged_copy(const std::filesystem::path& staged, const std::filesystem::path& app_dir,
                                 std::string_view executable_name, const DirectorySwap& swap);

}  // namespace corvane::updater
