// Large buffers are touched page by page as they fill; asking for 2 MB pages turns thousands of
// page faults into a few. Only a hint: the kernel may decline, and nothing else changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace kivo_cli {

inline void AskForHugePages(void* memory, std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(memory) % kHugePage;
    const std::size_t skip = misalignment == 0 ? 0 : kHugePage - misalignment;
    if (bytes <= skip) return;
    const std::size_t whole_pages = (bytes - skip) / kHugePage * kHugePage;
    if (whole_pages > 0) ::madvise(static_cast<char*>(memory) + skip, whole_pages, MADV_HUGEPAGE);
}

}  // namespace kivo_cli
