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
// GET /main/api/desktop/update?current_version=&target=&arch= answers the
// manifest of the newest release above current_version that has an archive
// for <target>-<arch> (arch defaults to x86_64; without a target any
// platform counts), or 204. The archives are served under
// /main/api/desktop/releases/<version>/<file>; the manifest's addresses start
// with `publicBase` (for example "https://updates.example.com"), or with the
// request's own scheme and host when it is empty.
void registerDesktopUpdateRoutes(http::Router& router, std::filesystem::path releasesDir, std::string publicBase);

// As above with the public base address from CORVANE_PUBLIC_URL (a service
// behind a proxy or on another name than its clients use).
void registerDesktopUpdateRoutes(http::Router& router, std::filesystem::path releasesDir);

// A usable public base address: http(s)://host[:port][/path], without query
// or fragment; answered without its trailing "/". None otherwise.
std::optional<std::string> normalisePublicBase(std::string_view text);

}  // namespace corvane::main_api
