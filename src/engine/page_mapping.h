// Taking fresh memory's pages from the system ahead of the code that fills them.
#pragma once

#include <cstddef>

namespace neu {

// Writes a zero byte on each page of `bytes` bytes at `memory`, whose contents are not yet
// meant: a thread can do this while another works, and the filling then finds the pages mapped.
inline void MapPagesOf(void* memory, std::size_t bytes) {
    constexpr std::size_t kPageBytes = 4096;
    auto* const first = static_cast<unsigned char*>(memory);
    for (std::size_t at = 0; at < bytes; at += kPageBytes) first[at] = 0;
}

}  // namespace neu
