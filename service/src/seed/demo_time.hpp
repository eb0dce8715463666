#pragma once

#include <cstdint>

namespace corvane::seed {

// Spans of time for seeded timestamps, in milliseconds.
inline constexpr std::int64_t kMinuteMs = 60 * 1000;
inline constexpr std::int64_t kHourMs = 60 * kMinuteMs;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;

}  // namespace corvane::seed
