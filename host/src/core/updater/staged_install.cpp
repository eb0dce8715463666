// The administrator's half of an install over a folder the user cannot
// write: it trusts nothing in the user's folder beyond its bytes, so it works
// on its own copy, checked after copying.
#include <sys/stat.h>

#include <random>
#include <string>
#include <system_error>

#include "core/updater/install.h"

namespace corvane::updater {
namespace {

namespace fs = std::filesystem;

bool overlaps(const fs::path& a, const fs::path& b) {
  auto under = [](const fs::path& inner, const fs::path& outer) {
    const auto rel = inner.lexically_relative(outer);
    return !rel.empty() && *rel.begin() != "..";
  };
  return under(a, b) || under(b, a);
}

std::string random_suffix() {
  std::random_device device;
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 10; ++i) out += kChars[device() % (sizeof kChars - 1)];
  return out;
}

// Files made by the user must not become set-id programs of the administrator.
Result<Unit> drop_set_id_bits(const fs::path& root) {
  std::error_code ec;
  constexpr auto kSetId = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(status) || (status.permissions() & kSetId) == fs::perms::none) continue;
    fs::permissions(it->path(), kSetId, fs::perm_options::remove | fs::perm_options::nofollow, ec);
    if (ec) break;
  }
  if (ec) return Error{"the update could not be copied: " + ec.message()};
  return Unit{};
}

}  // namespace

Result<Unit> install_staged_copy(const fs::path& staged, const fs::path& app_dir, std::string_view executable_name,
                                 const DirectorySwap& swap) {
  if (!staged.is_absolute() || staged.lexically_normal() != staged || staged.filename().empty()) {
    return Error{"the update folder must be given as a plain absolute path: " + staged.string()};
  }
  struct stat st {};
  if (::lstat(staged.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Error{"the update folder " + staged.string() + " is not a folder"};
  }
  if (overlaps(staged, app_dir)) return Error{"the update folder overlaps the application folder"};
  if (!has_app_marker(app_dir)) {
    return Error{"the application is not in an application folder of its own (" + app_dir.string() + " has no " +
                 kAppMarker + ")"};
  }

  const fs::path copy = app_dir.parent_path() / ("." + app_dir.filename().string() + ".update-" + random_suffix());
  std::error_code ec;
  if (!fs::create_directory(copy, ec)) {
    return Error{"the application folder " + app_dir.parent_path().string() + " is not writable: " +
                 (ec ? ec.message() : std::string("the staging folder already exists"))};
  }
  auto discard = [&copy] {
    std::error_code ignored;
    fs::remove_all(copy, ignored);
  };
  // Links stay links; anything but files, folders and links fails the copy.
  fs::copy(staged, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    discard();
    return Error{"the update could not be copied: " + ec.message()};
  }
  Result<Unit> ready = drop_set_id_bits(copy);
  if (ready) ready = check_release_folder(copy, executable_name);
  if (ready) ready = swap(copy, app_dir);
  // `copy` now holds the previous version, or the refused one.
  discard();
  return ready;
}

}  // namespace corvane::updater
