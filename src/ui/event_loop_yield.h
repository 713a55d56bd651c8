// The engine's yield hook: lets the window handle pending user events during a translation run.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/millisecond_clock.h"

namespace kivo::ui {

// How long the engine may scan between two rounds of event handling. Short enough that a click,
// a close or a drop is handled at once; long enough that a long run is not spent redrawing.
inline constexpr std::uint32_t kYieldIntervalMs = 5;

// The engine calls this at every scan step. It processes all pending events, unless it last
// did so less than `interval_ms` ago, in which case it returns at once.
class EventLoopYield {
  public:
    EventLoopYield(MillisecondClock clock, std::uint32_t interval_ms)
        : clock_(std::move(clock)), interval_ms_(interval_ms) {}
    void operator()();

  private:
    MillisecondClock clock_;
    std::uint32_t interval_ms_;
    std::optional<std::uint32_t> last_processed_;
};

}  // namespace kivo::ui
