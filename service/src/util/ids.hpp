#pragma once

#include <cstdint>
#include <string>

namespace corvane::util {

// Random version-4 UUID text. Ids are never purely decimal, which matters to
// the interface: a numeric message id is read as a sequence number.
std::string newId();

// Random URL-safe text with `bytes` bytes of entropy (invitation tokens etc.).
std::string randomToken(std::size_t bytes = 32);

std::int64_t nowMillis();
std::int64_t nowSeconds();

// "2024-05-01T12:00:00.000Z"
std::string isoFromMillis(std::int64_t millis);

// libsodium must be initialised once before any of its functions run.
void ensureSodium();

}  // namespace corvane::util
