/*
 * Issues and checks HS256 session tokens and call media tokens with one HMAC-SHA256 secret. sign
 * and signCallMedia join the fixed encoded header and the encoded claims with a dot and append the
 * encoded MAC of that text. verify recomputes that MAC, compares it in constant time, and only
 * then decodes and checks the claims and expiry. loadOrCreateSecret supplies the secret the
 * constructor needs, from configuration or a file in the data folder.
 */
#include "auth/token.hpp"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "auth/base64url.hpp"
#include "util/ids.hpp"
#include "util/secret_file.hpp"

namespace corvane::auth {

using nlohmann::json;

namespace {
// The header is fixed and encoded once; verify requires a token's first part to equal it exactly,
// so a token naming any other algorithm is rejected as malformed.
const std::string kHeader = base64urlEncode(R"({"alg":"HS256","typ":"JWT"})");
}

TokenService::TokenService(std::string secret, std::int64_t lifetimeSeconds)
    : secret_(std::move(secret)), lifetime_(lifetimeSeconds) {
  util::ensureSodium();
  // A secret under 16 bytes is refused here, so no service instance can exist with one.
  if (secret_.size() < 16) throw std::invalid_argument("token secret must be at least 16 bytes");
}

TokenClaims TokenService::claimsFor(const std::string& userId, std::optional<std::string> orgId,
                                    std::int64_t now) const {
  // exp is now plus the lifetime; with the default of 2,592,000 seconds, now = 1000 gives exp =
  // 2,593,000.
  return TokenClaims{userId, std::move(orgId), now, now + lifetime_, util::newId()};
}

// Returns the 32 raw MAC bytes; sign and verify both base64url-encode them before use.
std::string TokenService::mac(std::string_view signingInput) const {
  crypto_auth_hmacsha256_state state;
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret_.data()),
                              secret_.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signingInput.data()),
                                signingInput.size());
  crypto_auth_hmacsha256_final(&state, out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string TokenService::sign(const TokenClaims& c) const {
  json claims = {{"sub", c.sub}, {"iat", c.iat}, {"exp", c.exp}, {"jti", c.jti}};
  // orgId is left out entirely when unset, and verify reads a missing or non-string orgId as no
  // bound organization.
  if (c.orgId) claims["orgId"] = *c.orgId;
  std::string input = kHeader + "." + base64urlEncode(claims.dump());
  // The signed text is exactly what verify later takes as everything before the last dot.
  return input + "." + base64urlEncode(mac(input));
}

std::string TokenService::signCallMedia(const std::string& callId, const std::string& userId,
                                       const std::string& kind, std::int64_t exp) const {
  json claims = {{"typ", "call-media"}, {"callId", callId}, {"userId", userId}, {"kind", kind}, {"exp", exp}};
  std::string input = kHeader + "." + base64urlEncode(claims.dump());
  return input + "." + base64urlEncode(mac(input));
}

TokenCheck TokenService::verify(std::string_view token, std::int64_t now) const {
  TokenCheck result;
  auto firstDot = token.find('.');
  auto lastDot = token.rfind('.');
  // At least two dots are needed; when the first and last dot are the same there is no signature
  // part.
  if (firstDot == std::string_view::npos || firstDot == lastDot) return result;
  std::string_view input = token.substr(0, lastDot);
  if (token.substr(0, firstDot) != kHeader) return result;
  // Compare the encoded text, not the decoded bytes: base64url has spare bits
  // in its last character, and a decoder that ignores them would accept
  // several spellings of one signature.
  std::string_view signature = token.substr(lastDot + 1);
  std::string expected = base64urlEncode(mac(input));
  // Lengths are compared first because sodium_memcmp needs equal sizes; the byte comparison then
  // takes the same time wherever the texts differ.
  if (signature.size() != expected.size() ||
      sodium_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
    result.problem = TokenProblem::BadSignature;
    return result;
  }
  // The payload is decoded only after the signature matched, so the JSON parser only sees text
  // signed with this secret.
  auto payload = base64urlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1));
  if (!payload) return result;
  // Non-throwing parse: invalid JSON yields a discarded value, which fails the is_object test
  // below.
  json claims = json::parse(*payload, nullptr, false);
  if (!claims.is_object() || !claims.contains("sub") || !claims["sub"].is_string() ||
      !claims.contains("exp") || !claims["exp"].is_number_integer() || !claims.contains("jti") ||
      !claims["jti"].is_string()) {
    // Missing or mistyped sub, exp or jti leaves the problem as Malformed; a call media token,
    // which has no sub or jti, always ends here.
    return result;
  }
  TokenClaims c;
  c.sub = claims["sub"].get<std::string>();
  c.exp = claims["exp"].get<std::int64_t>();
  c.jti = claims["jti"].get<std::string>();
  // iat and orgId are optional; a value of the wrong type is ignored as if absent, leaving iat at
  // 0.
  if (claims.contains("iat") && claims["iat"].is_number_integer()) c.iat = claims["iat"].get<std::int64_t>();
  if (claims.contains("orgId") && claims["orgId"].is_string()) c.orgId = claims["orgId"].get<std::string>();
  // A token whose exp equals now is already expired.
  if (c.exp <= now) {
    result.problem = TokenProblem::Expired;
    return result;
  }
  result.claims = std::move(c);
  return result;
}

std::string loadOrCreateSecret(const std::optional<std::string>& configured,
                               const std::filesystem::path& dataDir) {
  // An empty configured value counts as not configured and falls back to the file.
  if (configured && !configured->empty()) return *configured;
  const auto file = dataDir / "token-secret";
  auto secret = util::loadOrCreateSecretFile(file, "token secret", [] { return util::randomToken(48); });
  // A stored secret is held to the same 16-byte minimum the constructor enforces, so a short file
  // fails here with its path in the message.
  if (secret.size() < 16) throw std::runtime_error("token secret file is too short: " + file.string());
  return secret;
}

}  // namespace corvane::auth
