#pragma once
// Semantic versions as the desktop host and the release service both read
// them: MAJOR.MINOR.PATCH with an optional pre-release and build part;
// leading "v" characters are ignored.
#include <optional>
#include <string>
#include <string_view>

namespace corvane::version {

struct Version {
  long major = 0, minor = 0, patch = 0;
  std::string prerelease;  // dot-separated identifiers, empty for a release
};

// None when `text` is not a version: numbers with leading zeros or more than
// nine digits, empty identifiers and characters outside [0-9A-Za-z-] are refused.
std::optional<Version> parse(std::string_view text);

// Precedence: negative, zero or positive as `a` is older than, as old as or
// newer than `b`. Build metadata does not count.
int compare(const Version& a, const Version& b);

// Both texts are versions and `a` is newer than `b`.
bool is_newer(std::string_view a, std::string_view b);

}  // namespace corvane::version
