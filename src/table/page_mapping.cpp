/*
 * Asks the kernel to map a buffer's whole pages before they are first written, on a helper once
 * the buffer reaches 256 KiB.
 */
#include "table/page_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace Parts {

void MapPages(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    // Rounded inwards to whole pages: with 4096-byte pages, 10000 bytes at 5000 give 8192 to
    // 12288.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    // A kernel older than 5.14 refuses, and the pages are then mapped as they are written.
    if (first < end) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

PagesMappedAhead::PagesMappedAhead(void* memory, std::size_t bytes) {
    constexpr std::size_t kBytesWorthAThread = std::size_t{256} << 10;
    if (bytes >= kBytesWorthAThread) helper_.emplace([memory, bytes] { MapPages(memory, bytes); });
}

}  // namespace Parts
