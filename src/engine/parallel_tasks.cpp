#include "engine/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/helper_thread.h"

namespace neu {

namespace {

// Up to `threads` - 1 helpers running `work`, the calling thread being the last; fewer where no
// more threads can be had. They are waited for when the vector goes.
std::vector<std::unique_ptr<HelperThread>> StartHelpers(std::size_t threads,
                                                        const std::function<void()>& work) {
    std::vector<std::unique_ptr<HelperThread>> helpers;
    while (helpers.size() + 1 < threads) {
        helpers.push_back(std::make_unique<HelperThread>(work));
        if (!helpers.back()->Started()) break;
    }
    return helpers;
}

}  // namespace

void RunTasks(std::size_t count, std::size_t threads,
              const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const auto run_until_none_left = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
    };
    // Where no more threads can be had, those started and this one do the rest.
    const auto helpers = StartHelpers(std::min(threads, count), run_until_none_left);
    run_until_none_left();
}  // the helpers are waited for here

void RunTasksHandingOverInOrder(std::size_t count, std::size_t threads,
                                const std::function<void(std::size_t)>& task,
                                const std::function<void(std::size_t)>& done) {
    std::atomic<std::size_t> next{0};
    const auto finished = std::make_unique<std::atomic<bool>[]>(count);
    const auto run_next = [&] {
        const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) return false;
        task(i);
        finished[i].store(true, std::memory_order_release);
        finished[i].notify_one();
        return true;
    };
    const auto helpers = StartHelpers(std::min(threads, count), [&] {
        while (run_next()) {
        }
    });
    try {
        for (std::size_t i = 0; i < count; ++i) {
            while (!finished[i].load(std::memory_order_acquire))
                if (!run_next()) finished[i].wait(false, std::memory_order_acquire);
            done(i);
        }
    } catch (...) {
        next.store(count, std::memory_order_relaxed);  // no task starts any more
        throw;
    }
}  // the helpers are waited for here, also when `done` throws

void RunAlongside(const std::function<void()>& side, const std::function<void()>& main) {
    const HelperThread helper(side);
    main();
    if (!helper.Started()) side();
}

std::size_t ThreadsForSplitJob() {
    constexpr std::size_t kMostThreads = 4;
    // Asked once: glibc reads the count of processors from /sys at each call.
    static const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
    return threads;
}

}  // namespace neu
