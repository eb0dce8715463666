#pragma once

#include <string>
#include <string_view>

namespace corvane::auth {

// Argon2id with libsodium's interactive limits; the result embeds its salt and
// parameters.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);

// Spends the same effort as a real check so that an unknown e-mail is not
// told apart from a wrong password by timing.
void burnPasswordCheck(std::string_view password);

}  // namespace corvane::auth
