/*
 * Answers the desktop app's update check and serves release archives from a folder holding one
 * subfolder per version. The update check parses the client's version, target and arch. It picks
 * the newest higher version that has a signed archive for that platform, or answers 204 when there
 * is none. The manifest carries notes, a date and, for each signed archive, a download address and
 * a base64 signature. Addresses start from the configured public address, or from the request's
 * Host header when none is set.
 */
#include "main_api/desktop_update.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <spdlog/spdlog.h>

#include "http/static_files.hpp"
#include "version/version.h"

namespace corvane::main_api {

namespace fs = std::filesystem;
using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::string_view kArchiveSuffix = ".tar.gz";
constexpr std::string_view kSignatureSuffix = ".minisig";

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // A file that cannot be opened yields empty text; for release.json that parses as discarded, and
  // the manifest then keeps only its version and platforms.
  return std::move(ss).str();
}

std::string base64(const std::string& bytes) {
  // The encoded length counts the terminating NUL, so 3 input bytes get a 5-byte buffer holding 4
  // characters plus the NUL that pop_back removes.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// Only a plain host[:port] may go into the addresses we hand out.
bool plainHost(std::string_view host) {
  // Allows letters, digits, dots, hyphens, colons and brackets, enough for a name, an IPv4
  // address, a port or bracketed IPv6; slashes, at-signs and spaces are refused.
  return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

struct Release {
  fs::path dir;
  std::string name;  // folder name as written
  version::Version version;
};

bool word(std::string_view text) {
  // An empty text passes, which is how a missing target gets through its check.
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Archives of a release that come with their signature: platform key -> file name.
std::vector<std::pair<std::string, std::string>> signedArchives(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const auto name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !name.ends_with(kArchiveSuffix)) continue;
    if (!fs::is_regular_file(dir / (name + std::string(kSignatureSuffix)), ec)) continue;
    // The key drops the suffix: "linux-x86_64.tar.gz" becomes "linux-x86_64". An archive counts
    // only if a file with ".minisig" appended to its name exists beside it.
    out.emplace_back(name.substr(0, name.size() - kArchiveSuffix.size()), name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// `platform` is "<target>-<arch>", or empty for any.
std::optional<Release> newestAbove(const fs::path& releasesDir, const version::Version& current,
                                   const std::string& platform) {
  std::optional<Release> best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(releasesDir, ec)) {
    if (!entry.is_directory(ec)) continue;
    const auto name = entry.path().filename().string();
    auto version = version::parse(name);
    // Folders whose names are not versions, and versions not above the client's, are skipped, so
    // an equal version never counts as an update.
    if (!version || version::compare(*version, current) <= 0) continue;
    if (best && version::compare(*version, best->version) <= 0) continue;
    const auto archives = signedArchives(entry.path());
    // With an empty platform, any signed archive qualifies; a version without an archive for the
    // platform is passed over, so an older one that has it can still win.
    const bool forTarget = std::any_of(archives.begin(), archives.end(), [&](const auto& a) {
      return platform.empty() || a.first == platform;
    });
    if (forTarget) best = Release{entry.path(), name, *version};
  }
  return best;
}

Response update(RequestContext& ctx, const fs::path& releasesDir, const std::string& publicBase) {
  const auto currentText = ctx.query("current_version");
  if (!currentText) throw HttpError(400, "current_version is required");
  const auto current = version::parse(*currentText);
  if (!current) throw HttpError(400, "current_version must be a version such as 1.2.3");
  const auto target = ctx.query("target").value_or("");
  if (!word(target)) throw HttpError(400, "target must be an operating system name such as linux");
  // Clients that predate the parameter run on x86_64.
  const auto arch = ctx.query("arch").value_or("x86_64");
  // An explicitly empty arch is refused, while an empty target is allowed and means any platform.
  if (arch.empty() || !word(arch)) throw HttpError(400, "arch must be an architecture name such as x86_64");
  std::string origin = publicBase;
  if (origin.empty()) {
    const auto host = ctx.request().header("host");
    if (!host || !plainHost(*host)) throw HttpError(400, "Missing or malformed Host header");
    origin = "http://" + std::string(*host);
  }

  // The platform key joins target and arch: "linux" with "arm64" gives "linux-arm64".
  const auto release = newestAbove(releasesDir, *current, target.empty() ? std::string() : target + "-" + arch);
  if (!release) return Response::empty(204);

  json manifest = {{"version", release->name}, {"platforms", json::object()}};
  // release.json is optional; notes and pub_date are copied only when they are strings in a JSON
  // object.
  if (auto info = json::parse(readText(release->dir / "release.json"), nullptr, false);
      !info.is_discarded() && info.is_object()) {
    if (info.contains("notes") && info["notes"].is_string()) manifest["notes"] = info["notes"];
    if (info.contains("pub_date") && info["pub_date"].is_string()) manifest["pub_date"] = info["pub_date"];
  }
  const std::string base = origin + "/main/api/desktop/releases/" + release->name + "/";
  for (const auto& [key, file] : signedArchives(release->dir)) {
    manifest["platforms"][key] = {
        {"url", base + file},
        {"signature", base64(readText(release->dir / (file + std::string(kSignatureSuffix))))},
    };
  }
  return Response::json(200, manifest);
}

Response archive(RequestContext& ctx, const fs::path& releasesDir) {
  const auto& version = ctx.param("version");
  const auto& file = ctx.param("file");
  // Only a version-shaped folder and a .tar.gz name are served, so signature files and
  // release.json cannot be fetched through this route.
  if (!version::parse(version) || !file.ends_with(kArchiveSuffix)) {
    return Response::error(404, "Release not found");
  }
  const auto path = http::resolveInside(releasesDir, version + "/" + file);
  auto res = path ? http::fileResponse(*path) : std::nullopt;
  // A path that cannot be resolved inside the folder, or a file that cannot be served, gives the
  // same 404 as a malformed name.
  if (!res) return Response::error(404, "Release not found");
  res->set("Content-Type", "application/gzip");
  return *res;
}

}  // namespace

std::optional<std::string> normalisePublicBase(std::string_view text) {
  std::string_view rest = text;
  std::string scheme;
  if (rest.starts_with("https://")) {
    scheme = "https://";
  } else if (rest.starts_with("http://")) {
    scheme = "http://";
  } else {
    return std::nullopt;
  }
  rest.remove_prefix(scheme.size());
  while (rest.ends_with('/')) rest.remove_suffix(1);
  const auto slash = rest.find('/');
  const auto host = rest.substr(0, slash);
  const auto path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  const bool pathOk = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
  });
  if (!plainHost(host) || !pathOk || path.find("..") != std::string_view::npos) return std::nullopt;
  return scheme + std::string(rest);
}

void registerDesktopUpdateRoutes(http::Router& router, fs::path releasesDir, std::string publicBase) {
  http::Router::Scope scope(router, "/main");
  scope.get("/api/desktop/update",
            [releasesDir, publicBase](RequestContext& ctx) { return update(ctx, releasesDir, publicBase); });
  scope.get("/api/desktop/releases/{version}/{file}",
            [releasesDir](RequestContext& ctx) { return archive(ctx, releasesDir); });
}

}  // namespace corvane::main_api

namespace corvane::main_api {

void registerDesktopUpdateRoutes(http::Router& router, fs::path releasesDir) {
  std::string base;
  // An unset or empty CORVANE_PUBLIC_URL leaves the base empty, so addresses come from each
  // request's Host header; an invalid value is logged and treated the same way.
  if (const char* configured = std::getenv("CORVANE_PUBLIC_URL"); configured != nullptr && *configured != '\0') {
    if (auto normalised = normalisePublicBase(configured)) {
      base = std::move(*normalised);
    } else {
      spdlog::warn("CORVANE_PUBLIC_URL is not an http(s) address without query; release downloads use the request's host");
    }
  }
  registerDesktopUpdateRoutes(router, std::move(releasesDir), std::move(base));
}

}  // namespace corvane::main_api
