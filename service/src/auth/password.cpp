/*
 * Hashes and checks passwords with libsodium's string-format password hash. A process-wide flag
 * picks the cost of new hashes, while checks use whatever the stored hash records;
 * burnPasswordCheck runs a real check against a fixed hash.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

#include "util/ids.hpp"

namespace corvane::auth {

namespace {
// Atomic because one thread may change the setting while others are hashing.
std::atomic<bool> minimalHashCost{false};
}  // namespace

void useMinimalPasswordHashCost(bool minimal) { minimalHashCost = minimal; }

std::string hashPassword(std::string_view password) {
  util::ensureSodium();
  char out[crypto_pwhash_STRBYTES];
  // Read once so the operation and memory limits always come from the same setting.
  const bool minimal = minimalHashCost;
  const auto ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const auto mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  // libsodium fails this call when it cannot get the memory the limits ask for.
  if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
  util::ensureSodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void burnPasswordCheck(std::string_view password) {
  // Built once on first use, with whatever cost setting is in force then; the check's result is
  // thrown away.
  static const std::string dummy = hashPassword("corvane-timing-equaliser");
  (void)verifyPassword(dummy, password);
}

}  // namespace corvane::auth
