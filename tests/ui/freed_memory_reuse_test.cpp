#include "ui/freed_memory_reuse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
constexpr bool kOwnAllocator = __has_feature(address_sanitizer);
#else
constexpr bool kOwnAllocator = false;
#endif

// A buffer as large as a long run's, freed, is still the process's to hand out again: the next
// run finds it without faulting its pages in anew.
TEST(FreedMemoryReuseTest, ALargeFreedBufferStaysInTheProcess) {
#if defined(M_MMAP_THRESHOLD) && defined(__GLIBC__)
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
    kivo::ui::KeepFreedMemoryForReuse();
    // Larger than any threshold the C library sets for itself, smaller than the one set above.
    constexpr std::size_t kRunBuffer = std::size_t{24} << 20;
    // Counted while the buffer is held, since it may reuse room that earlier work freed.
    std::size_t free_while_held = 0;
    {
        const std::unique_ptr<char[]> buffer(new char[kRunBuffer]);
        std::memset(buffer.get(), 1, kRunBuffer);
        EXPECT_EQ(buffer[kRunBuffer - 1], 1);
        free_while_held = mallinfo2().fordblks;
    }
    EXPECT_GE(mallinfo2().fordblks, free_while_held + kRunBuffer);
#else
    GTEST_SKIP() << "no tunable allocator";
#endif
}

}  // namespace
