#include "core/updater/manifest.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <vector>

namespace corvane::updater {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Hex digits of an escape may be written in either case.
void replace_encoded(std::string& text, std::string_view name, std::string_view to) {
  for (const char* open : {"%7B%7B", "%7b%7b"}) {
    for (const char* close : {"%7D%7D", "%7d%7d"}) {
      replace_all(text, std::string(open) + std::string(name) + close, to);
    }
  }
}

std::string encode_component(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<int> number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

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
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return false;
  }
  return true;
}

int compare_identifiers(std::string_view a, std::string_view b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool digits_at(std::string_view text, std::size_t at, std::size_t count) {
  if (text.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

int two(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

std::string field_error(std::string_view field) {
  return "the `" + std::string(field) + "` field was not set on the updater response";
}

}  // namespace

std::string expand_endpoint(std::string_view endpoint_template, const EndpointValues& values) {
  std::string url(endpoint_template);
  const std::pair<std::string_view, std::string> substitutions[] = {
      {"current_version", encode_component(values.current_version)},
      {"target", encode_component(values.target)},
      {"arch", encode_component(values.arch)},
  };
  for (const auto& [name, value] : substitutions) {
    replace_all(url, "{{" + std::string(name) + "}}", value);
    replace_encoded(url, name, value);
  }
  return url;
}

std::optional<Version> parse_version(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    const auto build = text.substr(plus + 1);
    for (auto id : split(build, '.')) {
      if (id.empty()) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  Version v;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    v.prerelease = std::string(text.substr(dash + 1));
    for (auto id : split(v.prerelease, '.')) {
      if (id.empty()) return std::nullopt;
      for (unsigned char c : id) {
        if (!std::isalnum(c) && c != '-') return std::nullopt;
      }
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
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

int compare_versions(const Version& a, const Version& b) {
  for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;  // a release ranks above its pre-releases
  }
  const auto ia = split(a.prerelease, '.'), ib = split(b.prerelease, '.');
  for (std::size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    if (const int c = compare_identifiers(ia[i], ib[i]); c != 0) return c;
  }
  if (ia.size() == ib.size()) return 0;
  return ia.size() < ib.size() ? -1 : 1;
}

bool is_rfc3339(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)
  if (!digits_at(t, 0, 4) || t.size() < 20 || t[4] != '-' || !digits_at(t, 5, 2) || t[7] != '-' ||
      !digits_at(t, 8, 2)) {
    return false;
  }
  if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return false;
  if (!digits_at(t, 11, 2) || t[13] != ':' || !digits_at(t, 14, 2) || t[16] != ':' || !digits_at(t, 17, 2)) {
    return false;
  }
  const int year = std::stoi(std::string(t.substr(0, 4)));
  const int month = two(t, 5), day = two(t, 8), hour = two(t, 11), minute = two(t, 14), second = two(t, 17);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day < 1 || day > days || hour > 23 || minute > 59 || second > 60) return false;
  std::size_t at = 19;
  if (at < t.size() && t[at] == '.') {
    ++at;
    const std::size_t start = at;
    while (at < t.size() && std::isdigit(static_cast<unsigned char>(t[at]))) ++at;
    if (at == start) return false;
  }
  if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) return at + 1 == t.size();
  if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
    return t.size() == at + 6 && digits_at(t, at + 1, 2) && t[at + 3] == ':' && digits_at(t, at + 4, 2) &&
           two(t, at + 1) <= 23 && two(t, at + 4) <= 59;
  }
  return false;
}

Result<std::optional<Release>> read_manifest(int status, std::string_view body, std::string_view current_version,
                                             std::string_view platform_key) {
  if (status == 204) return std::optional<Release>{};
  if (status < 200 || status > 299) return Error{"update endpoint did not respond with a successful status code"};

  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Error{"the updater response is not a JSON object"};
  auto text = [&json](const nlohmann::json& from, const char* key) -> std::optional<std::string> {
    const auto it = from.find(key);
    if (it == from.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };

  const auto offered = text(json, "version");
  if (!offered) return Error{field_error("version")};
  const auto version = parse_version(*offered);
  if (!version) return Error{"the updater response `version` is not a semantic version: " + *offered};
  const auto current = parse_version(current_version);
  if (!current) return Error{"the application version is not a semantic version"};

  Release release;
  release.version = *offered;
  while (!release.version.empty() && release.version.front() == 'v') release.version.erase(0, 1);
  release.notes = text(json, "notes").value_or("");
  if (const auto it = json.find("pub_date"); it != json.end() && !it->is_null()) {
    if (!it->is_string() || !is_rfc3339(it->get_ref<const std::string&>())) {
      return Error{"the updater response `pub_date` is not an RFC 3339 date and time"};
    }
    release.pub_date = it->get<std::string>();
  }

  const nlohmann::json* source = &json;
  if (const auto platforms = json.find("platforms"); platforms != json.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return Error{"the updater response `platforms` is not an object"};
    const auto entry = platforms->find(platform_key);
    if (entry == platforms->end() || !entry->is_object()) {
      return Error{"the platform `" + std::string(platform_key) + "` was not found on the response `platforms` object"};
    }
    source = &*entry;
  }
  const auto url = text(*source, "url");
  if (!url || url->empty()) return Error{field_error("url")};
  const auto signature = text(*source, "signature");
  if (!signature || signature->empty()) return Error{field_error("signature")};
  release.url = *url;
  release.signature = *signature;

  if (compare_versions(*version, *current) <= 0) return std::optional<Release>{};
  return std::optional<Release>{std::move(release)};
}

}  // namespace corvane::updater
