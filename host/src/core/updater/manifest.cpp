#include "core/updater/manifest.h"

#include <nlohmann/json.hpp>

#include "version/version.h"

#include <cctype>
#include <sstream>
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
  const auto version = version::parse(*offered);
  if (!version) return Error{"the updater response `version` is not a semantic version: " + *offered};
  const auto current = version::parse(current_version);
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

  if (version::compare(*version, *current) <= 0) return std::optional<Release>{};
  return std::optional<Release>{std::move(release)};
}

Result<Unit> check_signed_release(std::string_view trusted_comment, std::string_view offered_version,
                                  std::string_view platform_key, std::string_view current_version) {
  std::istringstream words{std::string(trusted_comment)};
  std::string product, signed_version, signed_platform, extra;
  words >> product >> signed_version >> signed_platform;
  const auto named = version::parse(signed_version);
  const auto offered = version::parse(offered_version);
  if (product != "corvane" || !named || (words >> extra) || signed_platform.empty()) {
    return Error{"the update signature does not name a Corvane release"};
  }
  if (!offered || version::compare(*named, *offered) != 0) {
    return Error{"the update archive is signed as version " + signed_version + ", not the offered " +
                 std::string(offered_version)};
  }
  if (signed_platform != platform_key) {
    return Error{"the update archive is signed for " + signed_platform + ", not " + std::string(platform_key)};
  }
  if (!version::is_newer(signed_version, current_version)) {
    return Error{"the update archive holds version " + signed_version + ", which is not newer than the running " +
                 std::string(current_version)};
  }
  return Unit{};
}

}  // namespace corvane::updater
