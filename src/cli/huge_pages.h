// Large buffers are touched page by page as they fill; in 2 MB pages that is a few page faults
// instead of thousands. Only a hint: the kernel may decline, and nothing else changes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace kivo_cli {

struct FreeMemory {
    void operator()(char* memory) const { std::free(memory); }
};
using HugePageBuffer = std::unique_ptr<char[], FreeMemory>;

// Room for `bytes` bytes, not filled first. From 2 MB on it begins on a 2 MB boundary and is
// rounded up to whole 2 MB pages, so that all of it can be in such pages.
inline HugePageBuffer AllocateInHugePages(std::size_t bytes) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    if (bytes < kHugePage) {
        char* const memory = static_cast<char*>(std::malloc(bytes == 0 ? 1 : bytes));
        if (memory == nullptr) throw std::bad_alloc();
        return HugePageBuffer(memory);
    }
    if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    char* const memory = static_cast<char*>(std::aligned_alloc(kHugePage, rounded));
    if (memory == nullptr) throw std::bad_alloc();
    ::madvise(memory, rounded, MADV_HUGEPAGE);  // before the pages are first touched
    return HugePageBuffer(memory);
}

}  // namespace kivo_cli
