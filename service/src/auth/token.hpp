#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::auth {

struct TokenClaims {
  std::string sub;                   // user id
  std::optional<std::string> orgId;  // bound organization, once chosen
  std::int64_t iat = 0;              // seconds since the epoch
  std::int64_t exp = 0;
  std::string jti;                   // unique id, used for revocation
};

enum class TokenProblem { Malformed, BadSignature, Expired };

struct TokenCheck {
  std::optional<TokenClaims> claims;
  TokenProblem problem = TokenProblem::Malformed;
  explicit operator bool() const { return claims.has_value(); }
};

// Signs and checks session tokens of the form
// base64url(header).base64url(claims).base64url(HMAC-SHA256(header.claims)).
class TokenService {
 public:
  static constexpr std::int64_t kDefaultLifetimeSeconds = 30LL * 24 * 3600;

  explicit TokenService(std::string secret,
                        std::int64_t lifetimeSeconds = kDefaultLifetimeSeconds);

  // New claims for `userId` with a fresh jti, issued at `now`.
  TokenClaims claimsFor(const std::string& userId, std::optional<std::string> orgId,
                        std::int64_t now) const;
  std::string sign(const TokenClaims& claims) const;
  TokenCheck verify(std::string_view token, std::int64_t now) const;
  // The media token handed out with a call. Same signature scheme, but its
  // claims (typ "call-media", no sub or jti) never pass verify(), so it can
  // never stand in for a session.
  std::string signCallMedia(const std::string& callId, const std::string& userId, const std::string& kind,
                            std::int64_t exp) const;

 private:
  std::string mac(std::string_view signingInput) const;

  std::string secret_;
  std::int64_t lifetime_;
};

// The signing secret: `configured` when given (the CORVANE_TOKEN_SECRET
// setting); otherwise read from DATA/token-secret, created with random bytes
// and mode 0600 on first use.
std::string loadOrCreateSecret(const std::optional<std::string>& configured,
                               const std::filesystem::path& dataDir);

}  // namespace corvane::auth
