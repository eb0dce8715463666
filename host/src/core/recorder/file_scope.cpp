/*
 * Decides whether a requested absolute path may be served. It refuses empty text, text containing
 * NUL and relative paths. It canonicalises the folder and the path, and requires the path to be
 * canonical already. It then uses lstat to require a regular file lying strictly below the folder.
 */
#include "core/recorder/file_scope.h"

#include <sys/stat.h>

namespace corvane::recorder {

namespace fs = std::filesystem;

Result<fs::path> resolve_served_file(const fs::path& folder, std::string_view requested) {
  if (requested.empty() || requested.find('\0') != std::string_view::npos) return Error{"not a path"};
  const fs::path path(requested);
  if (!path.is_absolute()) return Error{"not an absolute path"};
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return Error{"the folder does not exist"};
  const fs::path resolved = fs::canonical(path, ec);
  // A path that canonicalises to something else went through "..", "." or a link.
  if (ec || resolved != path) return Error{"not a plain path"};
  struct stat st {};
  if (::lstat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Error{"not a regular file"};
  auto rel = resolved.lexically_relative(root);
  // For root /r, the path /r/a.wav gives rel a.wav and is accepted; /r itself gives "." and
  // /x/a.wav gives ../x/a.wav, both refused.
  if (rel.empty() || *rel.begin() == ".." || rel == ".") return Error{"outside the folder"};
  return resolved;
}

}  // namespace corvane::recorder
