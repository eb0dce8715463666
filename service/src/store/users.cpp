/*
 * Looks up and inserts users, normalizes e-mails for storage and comparison, and shapes the public
 * JSON form of a user. It also keeps a revocation list of token ids that prunes itself on every
 * insert.
 */
#include "store/users.hpp"

#include <algorithm>
#include <cctype>

#include "util/ids.hpp"

namespace corvane::store {

namespace {
constexpr const char* kUserColumns = "id, email, password_hash, first_name, last_name, created_at";

// Field order follows `kUserColumns` exactly.
User readUser(const db::Statement& st) {
  return User{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5)};
}
}  // namespace

std::string normalizeEmail(std::string_view email) {
  auto b = email.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  auto e = email.find_last_not_of(" \t\r\n");
  std::string out(email.substr(b, e - b + 1));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::optional<User> findUserById(db::Connection& conn, const std::string& id) {
  auto st = conn.prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?");
  st.bindAll(id);
  if (!st.step()) return std::nullopt;
  return readUser(st);
}

// The match is exact, so the caller must pass the result of `normalizeEmail`.
std::optional<User> findUserByEmail(db::Connection& conn, const std::string& normalizedEmail) {
  auto st = conn.prepare(std::string("SELECT ") + kUserColumns + " FROM users WHERE email = ?");
  st.bindAll(normalizedEmail);
  if (!st.step()) return std::nullopt;
  return readUser(st);
}

void insertUser(db::Connection& conn, const User& u) {
  conn.prepare(
          "INSERT INTO users (id, email, password_hash, first_name, last_name, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(u.id, u.email, u.passwordHash, u.firstName, u.lastName, u.createdAt)
      .run();
}

nlohmann::json userJson(const User& u) {
  return {{"id", u.id},
          {"email", u.email},
          {"first_name", u.firstName},
          {"last_name", u.lastName},
          {"created_at", util::isoFromMillis(u.createdAt)}};
}

bool isTokenRevoked(db::Connection& conn, const std::string& jti) {
  auto st = conn.prepare("SELECT 1 FROM revoked_tokens WHERE jti = ?");
  st.bindAll(jti);
  return st.step();
}

void revokeToken(db::Connection& conn, const std::string& jti, std::int64_t expiresAt,
                 std::int64_t now) {
  // INSERT OR IGNORE makes revoking the same jti twice harmless. The prune that follows can remove
  // the entry just added if its `expiresAt` is already below `now`, so both values must use the
  // same unit.
  conn.prepare("INSERT OR IGNORE INTO revoked_tokens (jti, expires_at) VALUES (?, ?)")
      .bindAll(jti, expiresAt)
      .run();
  // Expired tokens fail the expiry check anyway; their entries are dead weight.
  conn.prepare("DELETE FROM revoked_tokens WHERE expires_at < ?").bindAll(now).run();
}

}  // namespace corvane::store
