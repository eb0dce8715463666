#include "core/updater/install.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <random>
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

std::string random_suffix() {
  std::random_device device;
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 10; ++i) out += kChars[device() % (sizeof kChars - 1)];
  return out;
}

}  // namespace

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
      // Relative to the link's own folder, it must land inside the archive.
      if (target.empty() || target.is_absolute() ||
          !stays_inside((relative.parent_path() / target).lexically_normal())) {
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
  return Unit{};
}

Result<Unit> install_archive(std::string_view archive, const fs::path& app_dir, std::string_view executable_name,
                             const DirectorySwap& swap) {
  std::error_code ec;
  if (!fs::is_directory(app_dir, ec)) return Error{"the application folder " + app_dir.string() + " does not exist"};
  const fs::path staging =
      app_dir.parent_path() / ("." + app_dir.filename().string() + ".update-" + random_suffix());
  if (!fs::create_directory(staging, ec)) {
    return Error{"the application folder " + app_dir.parent_path().string() + " is not writable: " + ec.message()};
  }
  auto discard = [&staging] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };

  if (auto unpacked = unpack_tar_gz(archive, staging); !unpacked) {
    discard();
    return unpacked;
  }
  const fs::path executable = staging / executable_name;
  struct stat st {};
  if (::lstat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0) {
    discard();
    return Error{"the update archive does not hold the executable " + std::string(executable_name)};
  }
  if (auto swapped = swap(staging, app_dir); !swapped) {
    discard();
    return swapped;
  }
  // `staging` now holds the previous version.
  discard();
  return Unit{};
}

}  // namespace corvane::updater
