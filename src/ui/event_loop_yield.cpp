#include "ui/event_loop_yield.h"

#include <QCoreApplication>

namespace kivo::ui {

void EventLoopYield::ProcessEventsWhenDue() {
    calls_since_clock_read_ = 0;
    if (clock_() - last_processed_ < interval_ms_) return;
    if (before_events_) before_events_();
    QCoreApplication::processEvents();
    // Counted from the end, so that slow event handling still leaves the scan its interval.
    last_processed_ = clock_();
}

}  // namespace kivo::ui
