#include "engine/page_mapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace neu {

void MapPages(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    auto* const start = static_cast<unsigned char*>(memory);
    // Up to the first page boundary, then whole pages only.
    const std::size_t lead = (page - reinterpret_cast<std::uintptr_t>(start) % page) % page;
    if (bytes <= lead) return;
    // A kernel older than 5.14 refuses, and the pages are then mapped as they are written.
    if (const std::size_t whole = (bytes - lead) / page * page; whole > 0)
        ::madvise(start + lead, whole, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

PagesMappedAhead::PagesMappedAhead(void* memory, std::size_t bytes) {
    constexpr std::size_t kBytesWorthAThread = std::size_t{256} << 10;
    if (bytes >= kBytesWorthAThread) helper_.emplace([memory, bytes] { MapPages(memory, bytes); });
}

}  // namespace neu
