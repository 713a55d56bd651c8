#include "engine/helper_thread.h"

#include <utility>

namespace neu {

namespace {

// Helpers sort, scan and map pages, a few frames deep: a small stack keeps each thread's address
// space small, which a process under an address-space limit (ulimit -v) needs for its data.
// glibc keeps the stacks of finished threads for the next ones.
constexpr std::size_t kHelperStackBytes = std::size_t{256} << 10;

void* RunWork(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

HelperThread::HelperThread(std::function<void()> work) : work_(std::move(work)) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    started_ = pthread_attr_setstacksize(&attributes, kHelperStackBytes) == 0 &&
               pthread_create(&thread_, &attributes, RunWork, &work_) == 0;
    pthread_attr_destroy(&attributes);
}

HelperThread::~HelperThread() {
    if (started_) pthread_join(thread_, nullptr);
}

}  // namespace neu
