// The millisecond clock that times a translation run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace kivo::ui {

// A monotonic millisecond counter read as 32 bits; it wraps around after about 49.7 days, and
// elapsed times are taken with the wrapping difference (neu::ElapsedMilliseconds).
using MillisecondClock = std::function<std::uint32_t()>;

inline std::uint32_t SteadyClockMilliseconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

}  // namespace kivo::ui
