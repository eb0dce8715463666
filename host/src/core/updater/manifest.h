#pragma once
// What the update endpoint is asked and what its answer means.
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace corvane::updater {

struct EndpointValues {
  std::string current_version;
  std::string target;  // operating system, e.g. "linux"
  std::string arch;    // e.g. "x86_64"
};

// Replaces {{current_version}}, {{target}} and {{arch}}, and their
// percent-encoded forms (%7B%7Btarget%7D%7D), with the values.
std::string expand_endpoint(std::string_view endpoint_template, const EndpointValues& values);

// RFC 3339 date-time, e.g. "2025-03-01T09:15:02.5+01:00".
bool is_rfc3339(std::string_view text);

struct Release {
  std::string version;  // as offered, without leading "v"
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // Base64 of the minisign signature file
};

// The endpoint's answer (status and body) for this application. None means no
// update: 204, or an offered version that is not newer than `current_version`.
Result<std::optional<Release>> read_manifest(int status, std::string_view body, std::string_view current_version,
                                             std::string_view platform_key);

// The trusted comment of a verified archive signature binds it to one
// release: "corvane <version> <platform key>". It must name the offered
// version and this platform, and that version must be newer than the running
// one, so an older signed archive offered again as an update is refused.
Result<Unit> check_signed_release(std::string_view trusted_comment, std::string_view offered_version,
                                  std::string_view platform_key, std::string_view current_version);

}  // namespace corvane::updater
