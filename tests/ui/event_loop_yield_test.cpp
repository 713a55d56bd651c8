// The engine's yield: pending events are handled, but not more often than the interval.
#include "ui/event_loop_yield.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace kivo_ui_test {
namespace {

using kivo::ui::EventLoopYield;

class EventLoopYieldTest : public ::testing::Test {
  protected:
    void PostEvent() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { ++handled; }, Qt::QueuedConnection);
    }
    // Yields at `now` with one event pending, as often as the scan may call it before the yield
    // looks at the clock; true when the event was handled.
    bool HandledAt(EventLoopYield& yield, std::uint32_t at) {
        now = at;
        const int before = handled;
        PostEvent();
        for (std::uint32_t call = 0; call < kivo::ui::kCallsPerClockRead; ++call) yield();
        const bool was_handled = handled > before;
        QCoreApplication::processEvents();  // leave nothing pending for the next check
        return was_handled;
    }

    std::uint32_t now = 0;
    int handled = 0;
};

TEST_F(EventLoopYieldTest, HandlesEventsAtMostOncePerInterval) {
    EventLoopYield yield([this] { return now; }, 5);
    EXPECT_TRUE(HandledAt(yield, 1000));
    EXPECT_FALSE(HandledAt(yield, 1001));
    EXPECT_FALSE(HandledAt(yield, 1004));
    EXPECT_TRUE(HandledAt(yield, 1005));
}

TEST_F(EventLoopYieldTest, FirstIntervalCountsFromTheStartOfTheRun) {
    now = 100;
    EventLoopYield yield([this] { return now; }, 5);
    EXPECT_FALSE(HandledAt(yield, 100));
    EXPECT_FALSE(HandledAt(yield, 104));
    EXPECT_TRUE(HandledAt(yield, 105));
}

TEST_F(EventLoopYieldTest, IntervalSpansTheClockWrapAround) {
    EventLoopYield yield([this] { return now; }, 5);
    EXPECT_TRUE(HandledAt(yield, 0xFFFFFFFEu));
    EXPECT_FALSE(HandledAt(yield, 2));  // 4 ms later
    EXPECT_TRUE(HandledAt(yield, 3));
}

TEST_F(EventLoopYieldTest, ZeroIntervalHandlesEventsEveryTime) {
    EventLoopYield yield([this] { return now; }, 0);
    EXPECT_TRUE(HandledAt(yield, 7));
    EXPECT_TRUE(HandledAt(yield, 7));
}

}  // namespace
}  // namespace kivo_ui_test
