// The millisecond clock that times a translation run.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

namespace kivo::core {

// A monotonic millisecond counter read as 32 bits; it wraps around after about 49.7 days, and
// elapsed times are taken with the wrapping difference (ElapsedMilliseconds).
using MillisecondClock = std::function<std::uint32_t()>;

inline std::uint32_t MonotonicMilliseconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

// The same counter at the resolution of the system's timer tick (a few ms at worst), which is
// several times cheaper to read: for checks made at every scan step of a run.
inline std::uint32_t CoarseClockMilliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
#else
    return MonotonicMilliseconds();
#endif
}

// The elapsed time between two readings of a wrapping 32-bit millisecond counter.
constexpr std::int32_t ElapsedMilliseconds(std::uint32_t start, std::uint32_t end) {
    return static_cast<std::int32_t>(end - start);
}

}  // namespace kivo::core
