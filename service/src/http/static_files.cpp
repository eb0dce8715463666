/*
 * Serves files from disk for the built web interface and for stored uploads. resolveInside turns a
 * URL path into a file path kept below a root, and fileResponse reads a regular file whole into a
 * 200 answer typed by contentTypeFor. serveWeb and serveCdn combine these two with their own
 * caching headers and fallbacks. Every file is read fully into memory before it is answered.
 */
#include "http/static_files.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "http/router.hpp"

namespace corvane::http {

namespace fs = std::filesystem;

// Each segment is decoded and checked on its own, so an encoded slash, ".." or NUL is refused
// before it joins the path. Both paths are then made canonical, which resolves existing symbolic
// links, and the result must begin with every component of the root. With root "/srv/web" and a
// link "/srv/web/x" that points to "/etc", the result is "/etc", which differs at "srv" and is
// refused.
std::optional<fs::path> resolveInside(const fs::path& root, std::string_view urlPath) {
  fs::path candidate = root;
  for (auto raw : splitPath(urlPath)) {
    auto seg = percentDecode(raw);
    if (!seg || seg->empty() || *seg == "." || *seg == ".." ||
        seg->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
      return std::nullopt;
    }
    candidate /= *seg;
  }
  std::error_code ec;
  auto realRoot = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  auto real = fs::weakly_canonical(candidate, ec);
  if (ec) return std::nullopt;
  // Compares whole components, not characters, so "/srv/web2" does not count as inside "/srv/web".
  auto [rootEnd, _] = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
  if (rootEnd != realRoot.end()) return std::nullopt;
  return real;
}

std::string_view contentTypeFor(const fs::path& file) {
  static const std::map<std::string, std::string_view, std::less<>> types{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".pdf", "application/pdf"},
      {".wasm", "application/wasm"},
  };
  std::string ext = file.extension().string();
  // The extension is matched without regard to case, so "LOGO.PNG" gets image/png. No extension or
  // an unknown one falls back to octet-stream.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = types.find(ext);
  return it == types.end() ? std::string_view("application/octet-stream") : it->second;
}

std::optional<Response> fileResponse(const fs::path& file) {
  std::error_code ec;
  // Directories and missing paths both return none, which callers turn into a 404 or the index
  // fallback.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  Response res;
  res.status = 200;
  res.body = std::move(ss).str();
  res.set("Content-Type", std::string(contentTypeFor(file)));
  return res;
}

Response serveWeb(const std::optional<fs::path>& webRoot, const Request& req) {
  if (!webRoot) return Response::error(404, "Not found");
  // Other methods get 405 with an Allow header, even for paths that do not exist.
  if (req.method != Method::Get && req.method != Method::Head) {
    Response res = Response::error(405, "Method not allowed");
    res.set("Allow", "GET, HEAD");
    return res;
  }
  auto file = resolveInside(*webRoot, req.path);
  if (!file) return Response::error(404, "Not found");
  if (auto res = fileResponse(*file)) {
    // Vite names its bundles by content hash, so those can be cached for good.
    bool hashed = req.path.rfind("/assets/", 0) == 0;
    res->set("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
    return *res;
  }
  // A missing asset (it has an extension) is a real 404; anything else is an
  // interface route.
  if (file->has_extension()) return Response::error(404, "Not found");
  // A path such as "/orgs/7" has no extension, so it gets index.html and the client app routes it;
  // the index is never cached.
  auto index = fileResponse(*webRoot / "index.html");
  if (!index) return Response::error(404, "Not found");
  index->set("Cache-Control", "no-cache");
  return *index;
}

Response serveCdn(const fs::path& cdnRoot, std::string_view pathAfterPrefix) {
  auto file = resolveInside(cdnRoot, pathAfterPrefix);
  // An empty path is refused even though it would resolve to the root folder itself.
  if (!file || pathAfterPrefix.empty()) return Response::error(404, "File not found");
  auto res = fileResponse(*file);
  if (!res) return Response::error(404, "File not found");
  // Uploaded files come from users and share the interface's origin: they must
  // never run as a page.
  res->set("Content-Security-Policy", "default-src 'none'; sandbox");
  // Browsers may keep the file for an hour; "private" keeps shared caches from storing it.
  res->set("Cache-Control", "private, max-age=3600");
  return *res;
}

}  // namespace corvane::http
