/*
 * Supplies two billing helpers: the webhook signing secret, taken from the environment or else
 * from a file in the data folder, and a strict parser that reduces an absolute address to its
 * lower-cased origin so it can be compared with the allowed interface origins.
 */
#include "billing/context.hpp"


#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "util/ids.hpp"
#include "util/secret_file.hpp"

namespace corvane::billing {

std::string loadOrCreateWebhookSecret(const std::string& dataDir) {
  // A variable that is set but empty falls through to the file.
  if (const char* v = std::getenv("CORVANE_PAYMENT_WEBHOOK_SECRET"); v && *v) return v;
  const auto file = std::filesystem::path(dataDir) / "payment-webhook-secret";
  auto secret =
      util::loadOrCreateSecretFile(file, "payment webhook secret", [] { return util::randomToken(48); });
  // A secret shorter than 16 bytes throws, naming the file.
  if (secret.size() < 16) throw std::runtime_error("payment webhook secret file is too short: " + file.string());
  return secret;
}

std::optional<std::string> originOf(std::string_view url) {
  for (unsigned char c : url) {
    // Any space, control character, DEL or backslash rejects the whole address; nothing is
    // trimmed.
    if (c <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  }
  auto sep = url.find("://");
  // A separator at position 0 means there is no scheme.
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  std::string scheme(url.substr(0, sep));
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  for (char c : scheme) {
    // The scheme must start with a letter and hold only letters, digits, '+', '-' or '.'.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  auto rest = url.substr(sep + 3);
  auto end = rest.find_first_of("/?#");
  std::string authority(rest.substr(0, end));
  // An empty authority, or one carrying user info before an '@', gives none.
  if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  return lower(scheme) + "://" + lower(authority);
}

}  // namespace corvane::billing
