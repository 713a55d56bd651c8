// The cancel request of a translation run, set by the front end and read by the scan.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/run_codes.h"

namespace kivo::core {

// The request is one lock-free integer, so a signal handler may set it too.
class RunControl {
  public:
    void Request(StopRequest request) noexcept {
        value_.store(static_cast<std::int32_t>(request), std::memory_order_relaxed);
    }
    StopRequest Requested() const noexcept {
        return static_cast<StopRequest>(value_.load(std::memory_order_relaxed));
    }

  private:
    static_assert(std::atomic<std::int32_t>::is_always_lock_free);
    std::atomic<std::int32_t> value_{static_cast<std::int32_t>(StopRequest::kNone)};
};

}  // namespace kivo::core
