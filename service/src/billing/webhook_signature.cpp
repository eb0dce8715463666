/*
 * Signs and checks payment webhook deliveries with HMAC-SHA256 over "{id}.{timestamp}.{body}".
 * verifyWebhook parses the timestamp, recomputes the expected signature with signWebhook, accepts
 * any entry of a space-separated list that matches it, and checks the clock only after a match.
 */
#include "billing/webhook_signature.hpp"

#include <sodium.h>

#include <charconv>
#include <vector>

namespace corvane::billing {

namespace {

// Standard base64 with padding, unlike the URL-safe form used for session tokens.
std::string base64(const unsigned char* bytes, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool sameText(std::string_view a, std::string_view b) {
  // Texts of different length are unequal without comparing bytes; equal lengths are compared in
  // constant time.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string signWebhook(std::string_view secret, std::string_view id, std::int64_t timestamp,
                        std::string_view body) {
  std::string input;
  // The extra 24 bytes cover the two dots and the decimal timestamp, which for a 64-bit value
  // needs at most 20 characters.
  input.reserve(id.size() + body.size() + 24);
  // For id "e1", timestamp 1700 and body "{}" the signed text is "e1.1700.{}".
  input.append(id).append(".").append(std::to_string(timestamp)).append(".").append(body);
  crypto_auth_hmacsha256_state state;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  crypto_auth_hmacsha256_final(&state, mac);
  return "v1," + base64(mac, sizeof mac);
}

WebhookCheck verifyWebhook(std::string_view secret, std::optional<std::string_view> id,
                           std::optional<std::string_view> timestamp, std::optional<std::string_view> signature,
                           std::string_view body, std::int64_t nowSeconds) {
  // An empty header counts as missing.
  if (!id || id->empty() || !timestamp || timestamp->empty() || !signature || signature->empty()) {
    return WebhookCheck::MissingHeader;
  }
  std::int64_t sent = 0;
  auto [end, ec] = std::from_chars(timestamp->data(), timestamp->data() + timestamp->size(), sent);
  // The whole header must be the number; a leading '+' or a trailing space gives BadTimestamp.
  if (ec != std::errc() || end != timestamp->data() + timestamp->size()) return WebhookCheck::BadTimestamp;

  const auto expected = signWebhook(secret, *id, sent, body);
  // The loop does not stop at a match, so every candidate is compared.
  bool matched = false;
  std::string_view rest = *signature;
  while (!rest.empty()) {
    auto space = rest.find(' ');
    auto candidate = rest.substr(0, space);
    // Doubled spaces produce empty candidates, which are skipped.
    if (!candidate.empty() && sameText(candidate, expected)) matched = true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  if (!matched) return WebhookCheck::BadSignature;
  auto skew = nowSeconds - sent;
  // The tolerance applies both ways: with now at 1000, timestamps 700 through 1300 pass and 699 or
  // 1301 is Stale.
  if (skew > kWebhookToleranceSeconds || skew < -kWebhookToleranceSeconds) return WebhookCheck::Stale;
  return WebhookCheck::Valid;
}

}  // namespace corvane::billing
