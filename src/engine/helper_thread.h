// A thread that does one piece of work beside the one that starts it.
#pragma once

#include <pthread.h>

#include <functional>

namespace neu {

// Runs `work` on a thread of its own, with a small stack, and waits for it when destroyed. Where
// no thread can be started it runs nothing: Started() tells, and the caller does the work itself.
class HelperThread {
  public:
    explicit HelperThread(std::function<void()> work);
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    bool Started() const { return started_; }

  private:
    std::function<void()> work_;  // the thread reads it, so it never moves
    pthread_t thread_{};
    bool started_ = false;
};

}  // namespace neu
