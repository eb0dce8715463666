/*
 * Reads version text into a Version and orders two versions by semantic-version precedence. parse
 * strips any leading 'v' characters, checks and then drops a build part after '+', keeps the
 * pre-release after the first '-', and requires exactly three plain numbers. compare ranks the
 * three numbers, then the pre-release identifiers one by one through compare_identifiers. is_newer
 * joins the two and is false when either text fails to parse.
 */
#include "version/version.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace corvane::version {
namespace {

// Always returns at least one part: "" gives [""] and "a..b" gives ["a", "", "b"], so empty
// identifiers reach the callers' checks instead of vanishing.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(sep);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool identifier(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

std::optional<long> number(std::string_view text) {
  // At most nine digits keeps the value below 10^9, so it fits a long and from_chars cannot
  // overflow; "0" is accepted, "01" is not.
  if (!all_digits(text) || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool na = all_digits(a), nb = all_digits(b);
  // Parsed numeric identifiers carry no leading zeros, so the shorter one is the smaller: "2"
  // before "10"; equal lengths fall through to the character comparison, which then matches
  // numeric order.
  if (na && nb && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (na != nb) return na ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

std::optional<Version> parse(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The build part is only validated here and then cut off; it never takes part in compare.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!identifier(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  Version v;
  // Searched after the build part is cut, so a '-' inside the build never starts a pre-release;
  // later '-' characters stay inside identifiers, as in "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = std::string(text.substr(dash + 1));
    for (auto id : split(v.prerelease, '.')) {
      if (!identifier(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  const auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  const auto major = number(parts[0]), minor = number(parts[1]), patch = number(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compare(const Version& a, const Version& b) {
  for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // Only reached with equal numbers: two empty pre-releases tie, and when one is empty that
  // version is the release and ranks higher.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;  // a release ranks above its pre-releases
  }
  const auto ia = split(a.prerelease, '.'), ib = split(b.prerelease, '.');
  for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    if (const int c = compare_identifiers(ia[i], ib[i]); c != 0) return c;
  }
  // With an equal common prefix the longer list ranks higher: "alpha" before "alpha.1".
  if (ia.size() == ib.size()) return 0;
  return ia.size() < ib.size() ? -1 : 1;
}

bool is_newer(std::string_view a, std::string_view b) {
  const auto va = parse(a), vb = parse(b);
  return va && vb && compare(*va, *vb) > 0;
}

}  // namespace corvane::version
