// Time values shared across the program. A time is a signed 64-bit count; the no-time value lies below every
// real time, negative ones included, so code that looks for the earliest of several times needs no flag.
#pragma once

#include <cstdint>
#include <limits>

inline constexpr int64_t HVTIME_NONE = std::numeric_limits<int64_t>::min();
// A zero duration in milliseconds, rounded as durations in seconds are turned into milliseconds.
inline constexpr int32_t HVTIME_ZERO_MS = static_cast<int32_t>(0.0 * 1000.0 + 0.5);
