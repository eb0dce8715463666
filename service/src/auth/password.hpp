#pragma once

#include <string>
#include <string_view>

namespace corvane::auth {

// Argon2id with libsodium's interactive limits; the result embeds its salt and
// parameters.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);

// Test runs only: passwords hashed from now on use libsodium's minimum limits,
// so the many sign-ins of a test suite cost microseconds instead of a second
// each. Checking a stored hash always uses the limits the hash itself records.
void useMinimalPasswordHashCost(bool minimal);

// Spends the same effort as a real check so that an unknown e-mail is not
// told apart from a wrong password by timing.
void burnPasswordCheck(std::string_view password);

}  // namespace corvane::auth
