// The millisecond clock that times a translation run.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "engine/run_clock.h"

namespace kivo::ui {

// A monotonic millisecond counter read as 32 bits; it wraps around after about 49.7 days, and
// elapsed times are taken with the wrapping difference (kivo::core::ElapsedMilliseconds).
using MillisecondClock = std::function<std::uint32_t()>;

// The same counter at the resolution of the system's timer tick (a few ms at worst), which is
// several times cheaper to read: for checks made at every scan step of a run.
inline std::uint32_t CoarseClockMilliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
#else
    return kivo::core::MonotonicMilliseconds();
#endif
}

}  // namespace kivo::ui
