/*
 * Writes a user's names and password hash with one UPDATE each, reporting through the connection's
 * change count whether a row matched.
 */
#include "store/account.hpp"

namespace corvane::store {

bool updateUserNames(db::Connection& conn, const std::string& userId, const std::string& firstName,
                     const std::string& lastName) {
  conn.prepare("UPDATE users SET first_name = ?, last_name = ? WHERE id = ?")
      .bindAll(firstName, lastName, userId)
      .run();
  return conn.changes() > 0;
}

bool replacePasswordHash(db::Connection& conn, const std::string& userId, const std::string& expectedHash,
                         const std::string& newHash) {
  // Compare-and-set: if the stored hash differs from expectedHash, the WHERE clause matches no row
  // and nothing is written.
  conn.prepare("UPDATE users SET password_hash = ? WHERE id = ? AND password_hash = ?")
      .bindAll(newHash, userId, expectedHash)
      .run();
  return conn.changes() > 0;
}

}  // namespace corvane::store
