// What the window takes from the desktop: the clock, the beep, the modal error box, and how often
// a translation run lets the event loop in. Tests replace them to observe or to avoid blocking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/run_clock.h"
#include "ui/event_loop_yield.h"

namespace kivo::ui {

void SystemBeep();
// A modal box with the error icon and one OK button; returns when the user has closed it.
void ShowModalErrorBox(const std::u16string& prompt, const std::u16string& title);

struct DesktopServices {
    // Times the translation run (the yield keeps its own steady clock).
    kivo::core::MillisecondClock clock = kivo::core::MonotonicMilliseconds;
    std::function<void()> beep = SystemBeep;
    neu::ErrorBoxHook show_error_box = ShowModalErrorBox;
    std::uint32_t yield_interval_ms = kYieldIntervalMs;
    // At most this often a run's new output reaches the output box, at an event round.
    std::uint32_t output_refresh_ms = kOutputRefreshMs;
};

}  // namespace kivo::ui
