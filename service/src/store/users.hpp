#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace corvane::store {

struct User {
  std::string id;
  std::string email;
  std::string passwordHash;
  std::string firstName;
  std::string lastName;
  std::int64_t createdAt = 0;
};

// Trimmed and lower-cased: how e-mails are stored and compared.
std::string normalizeEmail(std::string_view email);

std::optional<User> findUserById(db::Connection& conn, const std::string& id);
std::optional<User> findUserByEmail(db::Connection& conn, const std::string& normalizedEmail);
void insertUser(db::Connection& conn, const User& user);

// The public form of a user (never the password hash).
nlohmann::json userJson(const User& user);

bool isTokenRevoked(db::Connection& conn, const std::string& jti);
void revokeToken(db::Connection& conn, const std::string& jti, std::int64_t expiresAt,
                 std::int64_t now);

}  // namespace corvane::store
