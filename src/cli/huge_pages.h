// Large buffers are touched page by page as they fill; asking for 2 MB pages turns thousands of
// page faults into a few. Only a hint: the kernel may decline, and nothing else changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace kivo_cli {

inline void AskForHugePages(const void* memory, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t begin = (first + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (first + bytes) & ~(kHugePage - 1);
    if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace kivo_cli
