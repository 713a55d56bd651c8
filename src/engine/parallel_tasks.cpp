#include "engine/parallel_tasks.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace neu {

namespace {

// Tasks sort and scan, a few frames deep: a small stack keeps each thread's address space small,
// which a process under an address-space limit (ulimit -v) needs for its data.
constexpr std::size_t kHelperStackBytes = std::size_t{256} << 10;

void* RunWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

// Starts a thread running `work`; false when none can be started.
bool StartHelper(const std::function<void()>& work, pthread_t& thread) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool started = pthread_attr_setstacksize(&attributes, kHelperStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, RunWork,
                                        const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

}  // namespace

void RunTasks(std::size_t count, std::size_t threads,
              const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const std::function<void()> run_until_none_left = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
    };
    const std::size_t wanted = std::min(threads, count);
    std::vector<pthread_t> helpers(wanted > 1 ? wanted - 1 : 0);
    std::size_t started = 0;
    // Where no more threads can be had, those started and this one do the rest.
    while (started < helpers.size() && StartHelper(run_until_none_left, helpers[started]))
        ++started;
    run_until_none_left();
    for (std::size_t i = 0; i < started; ++i) pthread_join(helpers[i], nullptr);
}

void RunAlongside(const std::function<void()>& side, const std::function<void()>& main) {
    pthread_t helper;
    if (!StartHelper(side, helper)) {
        main();
        side();
        return;
    }
    struct JoinAtEnd {
        pthread_t thread;
        ~JoinAtEnd() { pthread_join(thread, nullptr); }
    } join{helper};
    main();
}

std::size_t ThreadsForSplitJob() {
    constexpr std::size_t kMostThreads = 4;
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
}

}  // namespace neu
