// Password reset by a six-digit code sent by mail. Answers never tell whether
// an address has an account; a code lives 15 minutes, a new one voids the old,
// and five wrong tries void it, so it cannot be guessed by trying.
#include <sodium.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "auth/password.hpp"
#include "events/bus.hpp"
#include "http/json_input.hpp"
#include "main_api/account_rules.hpp"
#include "main_api/routes.hpp"
#include "store/account.hpp"
#include "store/signup.hpp"
#include "store/users.hpp"
#include "util/ids.hpp"

namespace corvane::main_api {

using http::HttpError;
using http::RequestContext;
using http::Response;
using nlohmann::json;

namespace {

constexpr std::int64_t kCodeLifetimeMillis = 15 * 60 * 1000;
constexpr int kMaxWrongTries = 5;
constexpr const char* kInvalidCode = "Invalid or expired code";

// Bound to the account so that equal codes of two accounts hash differently.
std::string codeHash(const std::string& userId, const std::string& code) {
  util::ensureSodium();
  auto input = userId + ":" + code;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string freshCode() {
  util::ensureSodium();
  char text[8];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
  return text;
}

bool wellFormedCode(const std::string& code) {
  if (code.size() != 6) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

struct CodeRequest {
  std::string email;
  std::string code;
};

CodeRequest readCodeRequest(const json& body) {
  return {store::normalizeEmail(http::requireString(body, "email")), http::requireString(body, "code")};
}

// The account whose current code this is; a wrong code counts as a try.
// Throws 400 with the one text for every failure.
store::User requireValidCode(db::Connection& conn, const CodeRequest& req) {
  auto user = store::findUserByEmail(conn, req.email);
  if (!user || !wellFormedCode(req.code)) throw HttpError(400, kInvalidCode);
  auto stored = store::findResetCode(conn, user->id);
  if (!stored || stored->expiresAt <= util::nowMillis()) throw HttpError(400, kInvalidCode);
  auto hash = codeHash(user->id, req.code);
  if (hash.size() != stored->codeHash.size() || sodium_memcmp(hash.data(), stored->codeHash.data(), hash.size()) != 0) {
    store::recordFailedResetAttempt(conn, user->id, kMaxWrongTries);
    throw HttpError(400, kInvalidCode);
  }
  return *user;
}

void sendMail(app::Services& s, const std::string& to, const std::string& subject, const std::string& body) {
  try {
    s.outbox.send(to, subject, body);
  } catch (const std::exception& e) {
    spdlog::error("password reset mail to {} failed: {}", to, e.what());
  }
}

Response forgotPassword(RequestContext& ctx, app::Services& s) {
  auto email = store::normalizeEmail(http::requireString(ctx.jsonBody(), "email"));
  std::optional<std::string> code;
  {
    auto conn = s.db.lock();
    if (auto user = store::findUserByEmail(*conn, email)) {
      code = freshCode();
      store::putResetCode(*conn, user->id, codeHash(user->id, *code), util::nowMillis() + kCodeLifetimeMillis);
    }
  }
  if (code) {
    sendMail(s, email, "Your Corvane password reset code",
             "Your password reset code is " + *code +
                 "\n\nIt works for 15 minutes. If you did not ask to reset your password, ignore this mail.\n");
  }
  return Response::json(200, {{"message", "If an account exists for that email, a reset code is on its way."}});
}

Response verifyResetCode(RequestContext& ctx, app::Services& s) {
  auto req = readCodeRequest(ctx.jsonBody());
  auto conn = s.db.lock();
  requireValidCode(*conn, req);
  return Response::json(200, {{"valid", true}});
}

Response resetPassword(RequestContext& ctx, app::Services& s) {
  const auto& body = ctx.jsonBody();
  auto req = readCodeRequest(body);
  auto next = http::requireString(body, "newPassword");
  if (auto error = newPasswordError(next); !error.empty()) throw HttpError(400, error);
  store::User user;
  {
    auto conn = s.db.lock();
    user = requireValidCode(*conn, req);
  }
  // Hashing runs outside the database lock: it is deliberately slow.
  auto hash = auth::hashPassword(next);
  auto cutoff = util::nowSeconds();
  {
    auto conn = s.db.lock();
    db::Transaction tx(*conn);
    // The code is used once: a second reset racing this one finds it gone.
    if (!store::consumeResetCode(*conn, user.id, codeHash(user.id, req.code)) ||
        !store::replacePasswordHash(*conn, user.id, user.passwordHash, hash)) {
      throw HttpError(400, kInvalidCode);
    }
    store::setSessionsValidAfter(*conn, user.id, cutoff);
    tx.commit();
  }
  // Every open socket of the account closes; its tokens are refused from now.
  s.bus.publish(events::userTopic(user.id), {{"type", "session-invalidated"}});
  sendMail(s, user.email, "Your Corvane password was reset",
           "The password of your Corvane account " + user.email +
               " was just reset, and every signed-in session was ended.\n\nIf you did not do this, reset your "
               "password again right away and tell your workspace administrator.\n");
  // Tokens carry whole seconds and those issued in the cut-off second are
  // refused, so a sign-in with the new password waits until it has passed.
  while (util::nowSeconds() <= cutoff) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return Response::json(200, {{"message", "Password reset"}});
}

}  // namespace

void registerPasswordResetRoutes(http::Router::Scope& scope, app::Services& s) {
  scope.post("/auth/forgot-password", [&s](RequestContext& ctx) { return forgotPassword(ctx, s); });
  scope.post("/auth/verify-reset-code", [&s](RequestContext& ctx) { return verifyResetCode(ctx, s); });
  scope.post("/auth/reset-password", [&s](RequestContext& ctx) { return resetPassword(ctx, s); });
}

}  // namespace corvane::main_api
