// Taking fresh memory's pages from the system ahead of the code that fills them: each first
// write to a fresh page waits on the kernel, which on the machines measured costs about a
// millisecond per megabyte.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/helper_thread.h"

namespace neu {

// Maps the whole pages within `bytes` bytes at `memory` as writing to them would, but without
// writing: another thread may be writing the same memory meanwhile. Does nothing where the
// system cannot.
void MapPages(void* memory, std::size_t bytes);

// Maps the pages of a range on a helper thread while the caller goes on, for a range large
// enough to be worth a thread; waits for the helper when destroyed.
class PagesMappedAhead {
  public:
    PagesMappedAhead(void* memory, std::size_t bytes);

  private:
    std::optional<HelperThread> helper_;
};

}  // namespace neu
