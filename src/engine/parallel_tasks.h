// Running independent pieces of one job on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace neu {

// Runs task(0) to task(count - 1), each once, on up to `threads` threads, the calling one among
// them, and returns when all have run. Tasks must not throw. Where no further thread can be
// started, the calling thread runs the rest.
void RunTasks(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& task);

// As RunTasks, and meanwhile calls done(0) to done(count - 1) on the calling thread, in that
// order, each as soon as its task has run; the calling thread runs tasks too while it waits for
// one. Tasks must not throw; an exception from `done` leaves once the tasks under way are done.
void RunTasksHandingOverInOrder(std::size_t count, std::size_t threads,
                                const std::function<void(std::size_t)>& task,
                                const std::function<void(std::size_t)>& done);

// Runs `side` on another thread while the calling thread runs `main`, and returns when both
// have run; where no thread can be started, `side` runs after `main`. `side` must not throw; an
// exception from `main` leaves once `side` is done.
void RunAlongside(const std::function<void()>& side, const std::function<void()>& main);

// How many threads a job that is worth splitting should use: a few, as starting each costs
// about a tenth of a millisecond.
std::size_t ThreadsForSplitJob();

}  // namespace neu
