/*
 * Checks token signing and verification, the readable claim payload, each rejection category, the
 * stored token secret, and password hashing. Every token test builds its own TokenService from a
 * literal secret and passes a fixed clock to both claimsFor and verify, so whether a token has
 * expired depends only on offsets from that clock. The password tests switch a process-wide cost
 * setting and finish with it set back to the minimal cost.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "auth/base64url.hpp"
#include "auth/password.hpp"
#include "auth/token.hpp"
#include "support.hpp"

namespace corvane::auth {
namespace {

// Fixed clock for every claimsFor and verify call; no test reads the real time.
constexpr std::int64_t kNow = 1'700'000'000;

TEST(TokenService, SignedTokenVerifiesWithItsClaims) {
  TokenService tokens("first-secret-0123456789");
  auto claims = tokens.claimsFor("user-1", std::string("org-1"), kNow);
  // Verified ten seconds after issue, well inside the default lifetime, so only the signature and
  // format decide the result.
  auto check = tokens.verify(tokens.sign(claims), kNow + 10);
  ASSERT_TRUE(check);
  EXPECT_EQ(check.claims->sub, "user-1");
  EXPECT_EQ(check.claims->orgId, "org-1");
  EXPECT_EQ(check.claims->jti, claims.jti);
  // claimsFor derives expiry from the time it is given: exp equals that time plus the default
  // lifetime.
  EXPECT_EQ(check.claims->exp, kNow + TokenService::kDefaultLifetimeSeconds);
}

TEST(TokenService, ClaimsAreReadableWithoutTheSecretAndOmitOrgWhenUnbound) {
  TokenService tokens("first-secret-0123456789");
  auto token = tokens.sign(tokens.claimsFor("user-1", std::nullopt, kNow));
  auto first = token.find('.');
  // The payload is the text between the first and last dot; for "h.p.s", first is 1 and rfind is
  // 3, so substr(2, 1) gives "p". Decoding it needs no secret, so the claims are encoded, not
  // hidden.
  auto payload = base64urlDecode(token.substr(first + 1, token.rfind('.') - first - 1));
  ASSERT_TRUE(payload);
  auto json = nlohmann::json::parse(*payload);
  EXPECT_EQ(json["sub"], "user-1");
  EXPECT_EQ(json["exp"], kNow + TokenService::kDefaultLifetimeSeconds);
  // An unbound org leaves the key out entirely rather than writing null.
  EXPECT_FALSE(json.contains("orgId"));
}

TEST(TokenService, RejectsForgedExpiredAndMalformedTokens) {
  TokenService tokens("first-secret-0123456789");
  TokenService other("second-secret-012345678");
  auto good = tokens.sign(tokens.claimsFor("user-1", std::nullopt, kNow));

  // Claims rewritten to another user but signature kept.
  auto forgedClaims = tokens.claimsFor("user-2", std::nullopt, kNow);
  auto forged = tokens.sign(forgedClaims);
  // substr from rfind('.') keeps the leading dot, so this joins the forged header and payload with
  // the good token's signature.
  std::string swapped = forged.substr(0, forged.rfind('.')) + good.substr(good.rfind('.'));

  std::string flipped = good;
  // Swapping between 'A' and 'B' makes sure the last character really changes.
  flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

  // Same signature bytes, other spelling: only the unused low bit of the last
  // character changes.
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string respelled = good;
  // XOR 1 moves to the neighbouring alphabet entry, e.g. index 0 'A' becomes index 1 'B'; verify
  // is expected to reject the non-canonical spelling too.
  respelled.back() = kAlphabet[kAlphabet.find(respelled.back()) ^ 1];

  struct Case {
    const char* name;
    std::string token;
    std::int64_t now;
    TokenProblem problem;
  };
  // The expired case verifies at exactly exp, so a token counts as expired from the second its exp
  // names.
  const Case cases[] = {
      {"tampered signature", flipped, kNow, TokenProblem::BadSignature},
      {"claims swapped", swapped, kNow, TokenProblem::BadSignature},
      {"signature respelled", respelled, kNow, TokenProblem::BadSignature},
      {"other secret", other.sign(other.claimsFor("user-1", std::nullopt, kNow)), kNow,
       TokenProblem::BadSignature},
      {"expired", good, kNow + TokenService::kDefaultLifetimeSeconds, TokenProblem::Expired},
      {"one part", "abc", kNow, TokenProblem::Malformed},
      {"empty", "", kNow, TokenProblem::Malformed},
      {"garbage parts", "a.b.c", kNow, TokenProblem::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = tokens.verify(c.token, c.now);
    // The check is false and names why, so each case also pins the problem category.
    EXPECT_FALSE(check);
    EXPECT_EQ(check.problem, c.problem);
  }
}

TEST(TokenSecret, GeneratedOnceWithOwnerOnlyAccessAndReusedAfterwards) {
  testing::TempDir dir;
  // With nothing configured, a secret is generated and written to dir/token-secret.
  auto first = loadOrCreateSecret(std::nullopt, dir.path());
  auto perms = std::filesystem::status(dir.path() / "token-secret").permissions();
  // Masking with perms::all drops any special bits before the comparison, so the file must be
  // exactly owner read and write.
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_GE(first.size(), 32u);
  // A second call reads the stored file back instead of generating a new one.
  EXPECT_EQ(loadOrCreateSecret(std::nullopt, dir.path()), first);
  // A configured secret takes precedence over the stored file.
  EXPECT_EQ(loadOrCreateSecret(std::string("configured-secret-value"), dir.path()),
            "configured-secret-value");
}

TEST(Password, VerifiesTheRightPasswordOnly) {
  auto hash = hashPassword("correct horse");
  // The hash is a self-describing argon2id string.
  EXPECT_NE(hash.find("$argon2id$"), std::string::npos);
  EXPECT_TRUE(verifyPassword(hash, "correct horse"));
  EXPECT_FALSE(verifyPassword(hash, "correct horsE"));
  EXPECT_FALSE(verifyPassword(hash, ""));
  // A random salt makes two hashes of the same password differ, yet each one still verifies.
  EXPECT_NE(hashPassword("correct horse"), hash);  // salted
}

// The test runs hash at the lowest cost; a real service must keep the
// interactive limits, and either kind of hash stays checkable after a switch.
TEST(Password, RealAccountsGetTheInteractiveCost) {
  useMinimalPasswordHashCost(false);
  const auto real = hashPassword("correct horse");
  // Left at the minimal cost so the remaining tests in the process hash cheaply.
  useMinimalPasswordHashCost(true);
  const auto cheap = hashPassword("correct horse");
  // The cost parameters are written into the hash string: m is memory in KiB and t is the
  // iteration count.
  EXPECT_NE(real.find("$m=65536,t=2,"), std::string::npos) << real;
  EXPECT_NE(cheap.find("$m=8,t=1,"), std::string::npos) << cheap;
  // Verification takes its parameters from the stored hash, so both hashes check regardless of the
  // current cost setting.
  EXPECT_TRUE(verifyPassword(real, "correct horse"));
  EXPECT_TRUE(verifyPassword(cheap, "correct horse"));
  EXPECT_FALSE(verifyPassword(real, "wrong"));
}

}  // namespace
}  // namespace corvane::auth
