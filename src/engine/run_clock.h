// The millisecond clock that times a translation run.
#pragma once

#include <chrono>
#include <cstdint>

namespace kivo::core {

// A monotonic millisecond counter read as 32 bits; it wraps around after about 49.7 days.
inline std::uint32_t MonotonicMilliseconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

// The elapsed time between two readings of a wrapping 32-bit millisecond counter.
constexpr std::int32_t ElapsedMilliseconds(std::uint32_t start, std::uint32_t end) {
    return static_cast<std::int32_t>(end - start);
}

}  // namespace kivo::core
