#include "ui/freed_memory_reuse.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace kivo::ui {

void KeepFreedMemoryForReuse() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    // Blocks up to the largest threshold the library accepts come from the heap, where a freed
    // one can be handed out again; free memory at the heap's top goes back to the system only
    // beyond the trim threshold, so an idle window holds at most that much of it.
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
    constexpr int kFreeMemoryKept = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kFreeMemoryKept);
#endif
}

}  // namespace kivo::ui
