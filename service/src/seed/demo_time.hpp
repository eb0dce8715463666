#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"

namespace corvane::seed {

// Spans of time for seeded timestamps, in milliseconds.
inline constexpr std::int64_t kMinuteMs = 60 * 1000;
inline constexpr std::int64_t kHourMs = 60 * kMinuteMs;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;

// Seeding adds only what is missing: whether the row with this fixed id exists.
// `table` is one of the seed's own table names, never outside input.
inline bool hasRow(db::Connection& conn, const char* table, const char* id) {
  auto st = conn.prepare(std::string("SELECT 1 FROM ") + table + " WHERE id = ?");
  st.bindAll(id);
  return st.step();
}

}  // namespace corvane::seed
