#include "billing/context.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "util/ids.hpp"

namespace corvane::billing {

std::string loadOrCreateWebhookSecret(const std::string& dataDir) {
  if (const char* v = std::getenv("CORVANE_PAYMENT_WEBHOOK_SECRET"); v && *v) return v;
  const auto file = std::filesystem::path(dataDir) / "payment-webhook-secret";
  if (std::filesystem::exists(file)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string secret = ss.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    if (secret.size() < 16) throw std::runtime_error("payment webhook secret file is too short: " + file.string());
    return secret;
  }
  std::string secret = util::randomToken(48);
  // Created 0600 in one step, so it is never readable by others in between.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) throw std::runtime_error("cannot create payment webhook secret file: " + file.string());
  ssize_t written = ::write(fd, secret.data(), secret.size());
  ::close(fd);
  if (written != static_cast<ssize_t>(secret.size())) {
    throw std::runtime_error("cannot write payment webhook secret file: " + file.string());
  }
  return secret;
}

std::optional<std::string> originOf(std::string_view url) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  }
  auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  std::string scheme(url.substr(0, sep));
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  auto rest = url.substr(sep + 3);
  auto end = rest.find_first_of("/?#");
  std::string authority(rest.substr(0, end));
  if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  return lower(scheme) + "://" + lower(authority);
}

}  // namespace corvane::billing
