#include "core/updater/install.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>
#include <system_error>

namespace corvane::updater {
namespace {

namespace fs = std::filesystem;

using ReadArchive = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<struct archive, decltype(&archive_write_free)>;

// A relative name that stays inside the folder it is resolved in.
bool stays_inside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
    return false;
  }
  for (const auto& part : relative) {
    if (part == "..") return false;
  }
  return true;
}

// Entry names as tar writes them: "./bin/x" and "bin/x" are the same.
std::string entry_name(const char* raw) {
  std::string name = raw != nullptr ? raw : "";
  while (name.starts_with("./")) name.erase(0, 2);
  return name;
}

std::string archive_text(struct archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unknown archive error";
}

Result<Unit> copy_data(struct archive* in, struct archive* out) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return Unit{};
    if (r != ARCHIVE_OK) return Error{"the update archive is damaged: " + archive_text(in)};
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
      return Error{"the update could not be unpacked: " + archive_text(out)};
    }
  }
}

// Follows `relative` inside `root` the way the system will, through the
// links already unpacked: the components of where it lands below `root`, or
// none when it leaves `root` at any step.
std::optional<std::vector<fs::path>> resolve(const fs::path& root, const fs::path& relative, int depth = 0) {
  if (depth > 40 || relative.is_absolute()) return std::nullopt;
  std::vector<fs::path> at;
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.empty()) return std::nullopt;
      at.pop_back();
      continue;
    }
    fs::path here = root;
    for (const auto& p : at) here /= p;
    here /= part;
    struct stat st {};
    if (::lstat(here.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      at.push_back(part);
      continue;
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink(here, ec);
    if (ec || target.is_absolute()) return std::nullopt;
    // The link's target, from the link's folder, replaces it.
    fs::path from;
    for (const auto& p : at) from /= p;
    auto landed = resolve(root, from / target, depth + 1);
    if (!landed) return std::nullopt;
    at = std::move(*landed);
  }
  return at;
}

bool resolves_inside(const fs::path& root, const fs::path& relative) { return resolve(root, relative).has_value(); }

// Every link in the unpacked tree, checked once all of them exist: a link may
// only turn outward through one unpacked after it.
Result<Unit> check_links(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    const auto relative = it->path().lexically_relative(root);
    if (!resolves_inside(root, relative)) {
      return Error{"the update archive holds a link that points outside: " + relative.string()};
    }
  }
  if (ec) return Error{"the update could not be checked: " + ec.message()};
  return Unit{};
}

std::string random_suffix() {
  std::random_device device;
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 10; ++i) out += kChars[device() % (sizeof kChars - 1)];
  return out;
}

}  // namespace

bool has_app_marker(const fs::path& dir) {
  struct stat st {};
  return ::lstat((dir / kAppMarker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writable_folder(const fs::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

Result<Unit> check_release_folder(const fs::path& dir, std::string_view executable_name) {
  const fs::path executable = dir / executable_name;
  struct stat st {};
  if (::lstat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) {
    return Error{"the update archive does not hold the executable " + std::string(executable_name)};
  }
  if (!has_app_marker(dir)) return Error{std::string("the update archive is not a Corvane release (no ") + kAppMarker + ")"};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) break;
    if (!fs::is_regular_file(status) && !fs::is_directory(status) && !fs::is_symlink(status)) {
      return Error{"the update holds an entry that is neither a file, a folder nor a link: " +
                   it->path().lexically_relative(dir).string()};
    }
  }
  if (ec) return Error{"the update could not be checked: " + ec.message()};
  return check_links(dir);
}

Result<Unit> unpack_tar_gz(std::string_view bytes, const fs::path& dest) {
  ReadArchive in(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  if (archive_read_open_memory(in.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return Error{"the update is not a gzip-compressed tar archive: " + archive_text(in.get())};
  }
  WriteArchive out(archive_write_disk_new(), archive_write_free);
  // The checks below come first; these flags are a second line behind them.
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_NO_OVERWRITE);
  // Names are made absolute below; a canonical root keeps the symlink guard
  // from tripping over links in the folder's own location.
  std::error_code ec;
  const fs::path root = fs::canonical(dest, ec);
  if (ec) return Error{"the update could not be unpacked: " + ec.message()};

  bool checked_filter = false;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return Error{"the update archive is damaged: " + archive_text(in.get())};
    if (!checked_filter) {
      if (archive_filter_code(in.get(), 0) != ARCHIVE_FILTER_GZIP) {
        return Error{"the update is not a gzip-compressed tar archive"};
      }
      checked_filter = true;
    }

    const std::string name = entry_name(archive_entry_pathname(entry));
    if (name.empty() || name == "." || name == "./") continue;  // the archive's own root
    const fs::path relative(name);
    if (!stays_inside(relative)) return Error{"the update archive holds an unsafe path: " + name};

    const auto type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) != nullptr) {
      const fs::path target(entry_name(archive_entry_hardlink(entry)));
      if (!stays_inside(target)) return Error{"the update archive holds a link that points outside: " + name};
      archive_entry_set_hardlink(entry, (root / target).c_str());
    } else if (type == AE_IFLNK) {
      const char* raw = archive_entry_symlink(entry);
      const fs::path target(raw != nullptr ? raw : "");
      // Relative to the link's own folder, through the links unpacked so far,
      // it must land inside the archive (all links are checked again at the end).
      if (target.empty() || target.is_absolute() || !resolves_inside(root, relative.parent_path() / target)) {
        return Error{"the update archive holds a link that points outside: " + name};
      }
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return Error{"the update archive holds an entry that is neither a file, a folder nor a link: " + name};
    }

    archive_entry_set_pathname(entry, (root / relative).c_str());
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
      return Error{"the update could not be unpacked: " + archive_text(out.get())};
    }
    if (type == AE_IFREG && archive_entry_size(entry) > 0) {
      if (auto copied = copy_data(in.get(), out.get()); !copied) return copied;
    }
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
      return Error{"the update could not be unpacked: " + archive_text(out.get())};
    }
  }
  if (!checked_filter) return Error{"the update archive is empty"};
  if (archive_write_close(out.get()) != ARCHIVE_OK) {
    return Error{"the update could not be unpacked: " + archive_text(out.get())};
  }
  return check_links(root);
}

namespace {

// A private folder for the unpacked release when the application's own
// parent is not writable; only the administrator's step reads it.
Result<fs::path> private_temp_folder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "corvane-update-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) {
    return Error{"no temporary folder for the update: " + std::string(std::strerror(errno))};
  }
  return fs::path(templ);
}

}  // namespace

Result<Unit> install_archive(std::string_view archive, const fs::path& app_dir, std::string_view executable_name,
                             const DirectorySwap& swap, const ElevatedInstall& elevated, const FolderCheck& writable) {
  std::error_code ec;
  if (!fs::is_directory(app_dir, ec)) return Error{"the application folder " + app_dir.string() + " does not exist"};
  // The swap replaces the whole folder and deletes the old one: never a
  // folder that may hold anything but this application.
  if (!has_app_marker(app_dir)) {
    return Error{"the application is not in an application folder of its own (" + app_dir.string() + " has no " +
                 kAppMarker + "): install a release to update it"};
  }
  const bool in_place = !writable || writable(app_dir.parent_path());
  fs::path staging;
  if (in_place || !elevated) {
    staging = app_dir.parent_path() / ("." + app_dir.filename().string() + ".update-" + random_suffix());
    if (!fs::create_directory(staging, ec)) {
      return Error{"the application folder " + app_dir.parent_path().string() + " is not writable: " +
                   (ec ? ec.message() : std::string("the staging folder already exists"))};
    }
  } else {
    auto temp = private_temp_folder();
    if (!temp) return Error{temp.error()};
    staging = std::move(temp).value();
  }
  auto discard = [&staging] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };

  if (auto unpacked = unpack_tar_gz(archive, staging); !unpacked) {
    discard();
    return unpacked;
  }
  if (auto checked = check_release_folder(staging, executable_name); !checked) {
    discard();
    return checked;
  }
  auto swapped = in_place || !elevated ? swap(staging, app_dir) : elevated(staging, app_dir);
  // `staging` now holds the previous version, or the unused release.
  discard();
  return swapped;
}

}  // namespace corvane::updater
