#pragma once

#include <string>

#include "db/database.hpp"

namespace corvane::store {

// The signed-in user's own account: name and password. Callers validate.

// False when no such user exists.
bool updateUserNames(db::Connection& conn, const std::string& userId, const std::string& firstName,
                     const std::string& lastName);

// Replaces the hash only while it is still `expectedHash`, so a change checked
// against a password that another request has replaced meanwhile is refused
// rather than silently overwriting the newer one. False when refused.
bool replacePasswordHash(db::Connection& conn, const std::string& userId, const std::string& expectedHash,
                         const std::string& newHash);

}  // namespace corvane::store
