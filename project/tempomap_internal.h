// What the tempo map's reading and editing code share.
#pragma once
#include "project/tempomap.h"

#include <cmath>
#include <cstdint>

namespace tempomap {

// The change list's growth and flags.
constexpr int kListCapacity = 1024;
constexpr uint32_t kListFlags = 0x40000004;

inline int Count(const HVTEMPOMAP* map) {
    return map && map->changes && map->changes->cbItem ? map->changes->nItems : 0;
}

// A double to int64 as a C cast truncates, without the undefined results of NaN and out-of-range values.
inline int64_t Trunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547748e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace tempomap
