#include "main_api/desktop_update.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "http/static_files.hpp"

namespace corvane::main_api {

namespace fs = std::filesystem;
using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::string_view kArchiveSuffix = ".tar.gz";
constexpr std::string_view kSignatureSuffix = ".minisig";

std::optional<long> number(std::string_view text) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool numeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// Only a plain host[:port] may go into the addresses we hand out.
bool plainHost(std::string_view host) {
  return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

struct Release {
  fs::path dir;
  std::string name;  // folder name as written
  ReleaseVersion version;
};

// Archives of a release that come with their signature: platform key -> file name.
std::vector<std::pair<std::string, std::string>> signedArchives(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const auto name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !name.ends_with(kArchiveSuffix)) continue;
    if (!fs::is_regular_file(dir / (name + std::string(kSignatureSuffix)), ec)) continue;
    out.emplace_back(name.substr(0, name.size() - kArchiveSuffix.size()), name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<Release> newestAbove(const fs::path& releasesDir, const ReleaseVersion& current,
                                   std::string_view target) {
  std::optional<Release> best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(releasesDir, ec)) {
    if (!entry.is_directory(ec)) continue;
    const auto name = entry.path().filename().string();
    auto version = parseReleaseVersion(name);
    if (!version || compareReleaseVersions(*version, current) <= 0) continue;
    if (best && compareReleaseVersions(*version, best->version) <= 0) continue;
    const auto archives = signedArchives(entry.path());
    const bool forTarget = std::any_of(archives.begin(), archives.end(), [&](const auto& a) {
      return target.empty() || a.first.starts_with(std::string(target) + "-");
    });
    if (forTarget) best = Release{entry.path(), name, *version};
  }
  return best;
}

Response update(RequestContext& ctx, const fs::path& releasesDir) {
  const auto currentText = ctx.query("current_version");
  if (!currentText) throw HttpError(400, "current_version is required");
  const auto current = parseReleaseVersion(*currentText);
  if (!current) throw HttpError(400, "current_version must be a version such as 1.2.3");
  const auto target = ctx.query("target").value_or("");
  if (!std::all_of(target.begin(), target.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; })) {
    throw HttpError(400, "target must be an operating system name such as linux");
  }
  const auto host = ctx.request().header("host");
  if (!host || !plainHost(*host)) throw HttpError(400, "Missing or malformed Host header");

  const auto release = newestAbove(releasesDir, *current, target);
  if (!release) return Response::empty(204);

  json manifest = {{"version", release->name}, {"platforms", json::object()}};
  if (auto info = json::parse(readText(release->dir / "release.json"), nullptr, false);
      !info.is_discarded() && info.is_object()) {
    if (info.contains("notes") && info["notes"].is_string()) manifest["notes"] = info["notes"];
    if (info.contains("pub_date") && info["pub_date"].is_string()) manifest["pub_date"] = info["pub_date"];
  }
  const std::string base = "http://" + std::string(*host) + "/main/api/desktop/releases/" + release->name + "/";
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
  if (!parseReleaseVersion(version) || !file.ends_with(kArchiveSuffix)) {
    return Response::error(404, "Release not found");
  }
  const auto path = http::resolveInside(releasesDir, version + "/" + file);
  auto res = path ? http::fileResponse(*path) : std::nullopt;
  if (!res) return Response::error(404, "Release not found");
  res->set("Content-Type", "application/gzip");
  return *res;
}

}  // namespace

std::optional<ReleaseVersion> parseReleaseVersion(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  ReleaseVersion v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = std::string(text.substr(dash + 1));
    for (auto id : split(v.prerelease, '.')) {
      if (id.empty() || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; })) {
        return std::nullopt;
      }
    }
    text = text.substr(0, dash);
  }
  auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  auto major = number(parts[0]), minor = number(parts[1]), patch = number(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compareReleaseVersions(const ReleaseVersion& a, const ReleaseVersion& b) {
  for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  auto ia = split(a.prerelease, '.'), ib = split(b.prerelease, '.');
  for (size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    bool na = numeric(ia[i]), nb = numeric(ib[i]);
    int c = 0;
    if (na && nb) {
      c = ia[i].size() != ib[i].size() ? (ia[i].size() < ib[i].size() ? -1 : 1) : ia[i].compare(ib[i]);
    } else if (na != nb) {
      c = na ? -1 : 1;
    } else {
      c = ia[i].compare(ib[i]);
    }
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (ia.size() == ib.size()) return 0;
  return ia.size() < ib.size() ? -1 : 1;
}

void registerDesktopUpdateRoutes(http::Router& router, fs::path releasesDir) {
  http::Router::Scope scope(router, "/main");
  scope.get("/api/desktop/update", [releasesDir](RequestContext& ctx) { return update(ctx, releasesDir); });
  scope.get("/api/desktop/releases/{version}/{file}",
            [releasesDir](RequestContext& ctx) { return archive(ctx, releasesDir); });
}

}  // namespace corvane::main_api
