#include "ui/event_loop_yield.h"

#include <QCoreApplication>

namespace kivo::ui {

void EventLoopYield::operator()() {
    if (last_processed_ && clock_() - *last_processed_ < interval_ms_) return;
    QCoreApplication::processEvents();
    // Counted from the end, so that slow event handling still leaves the scan its interval.
    last_processed_ = clock_();
}

}  // namespace kivo::ui
