/*
 * Checks that neu::RunTasksHandingOverInOrder runs each task once and hands tasks over by rising
 * index on the caller's thread, whatever order they finish in. A second test throws from a
 * handover and checks that the call returns only when no task is running. Both use tasks whose
 * sleep shrinks as their index grows.
 */
#include "engine/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Later tasks take less time than earlier ones, so that on several threads they finish first.
void WorkFor(std::size_t task, std::size_t count) {
    // With 23 tasks, task 0 sleeps at least 1150 microseconds and task 22 at least 50. The index
    // must stay below count, or the unsigned subtraction would wrap.
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (count - task)));
}

TEST(RunTasksHandingOverInOrder, HandsEachTaskOverInOrderOnTheCallingThreadOnceItHasRun) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{23}}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " tasks");
            // The array form of make_unique starts the counters at zero, and a count of 0 is
            // allowed. They are atomic because tasks may run on several threads.
            const auto ran = std::make_unique<std::atomic<int>[]>(count);
            std::vector<std::size_t> handed;
            const std::thread::id caller = std::this_thread::get_id();
            neu::RunTasksHandingOverInOrder(
                count, threads,
                [&](std::size_t task) {
                    WorkFor(task, count);
                    ran[task].fetch_add(1);
                },
                [&](std::size_t task) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(ran[task].load(), 1) << "task " << task;
                    handed.push_back(task);
                });
            std::vector<std::size_t> in_order(count);
            for (std::size_t i = 0; i < count; ++i) in_order[i] = i;
            EXPECT_EQ(handed, in_order);
            // Counted again after the return, so that a second run of a task after its handover
            // would show too.
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(ran[i].load(), 1) << "task " << i;
        }
    }
}

// An exception from a handover leaves once no task runs any more, and starts no further one.
TEST(RunTasksHandingOverInOrder, AnExceptionFromAHandoverWaitsForTheTasksUnderWay) {
    constexpr std::size_t kTasks = 40;
    std::atomic<std::size_t> running{0}, finished{0};
    EXPECT_THROW(neu::RunTasksHandingOverInOrder(
                     kTasks, 4,
                     [&](std::size_t task) {
                         running.fetch_add(1);
                         WorkFor(task, kTasks);
                         running.fetch_sub(1);
                         finished.fetch_add(1);
                     },
                     [](std::size_t task) {
                         if (task == 2) throw std::runtime_error("handover failed");
                     }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0u);
    const std::size_t finished_at_return = finished.load();
    EXPECT_LT(finished_at_return, kTasks);  // the tasks not begun are left
    // The longest task sleeps about 2 milliseconds, so one still running at the return would
    // normally have raised the count by the end of this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(finished.load(), finished_at_return);
}

}  // namespace
