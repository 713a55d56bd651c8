// The engine's yield hook: lets the window handle pending user events during a translation run.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/run_clock.h"

namespace kivo::ui {

// How long the engine may scan between two rounds of event handling. Short enough that a click,
// a close or a drop is handled at once; long enough that a long run is not spent redrawing.
inline constexpr std::uint32_t kYieldIntervalMs = 5;
// How often a run shows its new output. Drawing the output box is the dearest part of an event
// round, and the eye wants no more than this.
inline constexpr std::uint32_t kOutputRefreshMs = 30;
// Even a cheap clock costs more than a scan step; with an interval, the yield reads it only at
// every so many calls, a matter of microseconds.
inline constexpr std::uint32_t kCallsPerClockRead = 32;

// The engine calls this at every scan step. It processes all pending events, unless it last
// did so less than `interval_ms` ago, in which case it returns at once; the event loop that
// started the run counts as the first time, so a run shorter than the interval handles no events
// and draws nothing before its end. Before the events, and the drawing among them,
// `before_events` brings the window up to date.
class EventLoopYield {
  public:
    EventLoopYield(kivo::core::MillisecondClock clock, std::uint32_t interval_ms,
                   std::function<void()> before_events = {})
        : clock_(std::move(clock)),
          interval_ms_(interval_ms),
          before_events_(std::move(before_events)),
          last_processed_(clock_()) {}
    // The engine calls this at every character it passes over, so the common case stays inline.
    void operator()() {
        if (interval_ms_ > 0 && ++calls_since_clock_read_ < kCallsPerClockRead) return;
        ProcessEventsWhenDue();
    }

  private:
    void ProcessEventsWhenDue();

    kivo::core::MillisecondClock clock_;
    std::uint32_t interval_ms_;
    std::function<void()> before_events_;
    std::uint32_t last_processed_;
    std::uint32_t calls_since_clock_read_ = 0;
};

}  // namespace kivo::ui
