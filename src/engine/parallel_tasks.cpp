#include "engine/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace neu {

void RunTasks(std::size_t count, std::size_t threads,
              const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const auto run_until_none_left = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(threads, count);
    if (wanted > 1) helpers.reserve(wanted - 1);
    try {
        while (helpers.size() + 1 < wanted) helpers.emplace_back(run_until_none_left);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the rest.
    }
    run_until_none_left();
    for (std::thread& helper : helpers) helper.join();
}

std::size_t ThreadsForSplitJob() {
    constexpr std::size_t kMostThreads = 4;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
}

}  // namespace neu
