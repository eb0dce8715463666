#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/router.hpp"

namespace corvane::main_api {

// Desktop releases, read from `releasesDir` at every request:
//   <releasesDir>/<version>/release.json              {"notes": "...", "pub_date": "..."} (optional)
//   <releasesDir>/<version>/<target>-<arch>.tar.gz     the archive
//   <releasesDir>/<version>/<target>-<arch>.tar.gz.minisig  its minisign signature
// GET /main/api/desktop/update?current_version=&target= answers the manifest
// of the newest release above current_version, or 204. The archives are
// served under /main/api/desktop/releases/<version>/<file>.
void registerDesktopUpdateRoutes(http::Router& router, std::filesystem::path releasesDir);

// Semantic version order ("v" prefixes ignored); none for non-versions.
struct ReleaseVersion {
  long major = 0, minor = 0, patch = 0;
  std::string prerelease;
};
std::optional<ReleaseVersion> parseReleaseVersion(std::string_view text);
int compareReleaseVersions(const ReleaseVersion& a, const ReleaseVersion& b);

}  // namespace corvane::main_api
