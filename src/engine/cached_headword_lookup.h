// A per-run cache in front of the headword index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/headword_index.h"

namespace neu {

// Remembers the rows found for recent words that decide their row alone, so a long text of
// ordinary words mostly skips the walk through the trie. Belongs to one run.
class CachedHeadwordLookup {
  public:
    explicit CachedHeadwordLookup(const HeadwordIndex& index) : index_(index), slots_(kSlots) {}

    // As HeadwordIndex::FindRow, and sets `word_length` to the length of the run of word
    // characters at the front of `text`.
    std::int32_t FindRow(std::u16string_view text, std::size_t& word_length);

  private:
    static constexpr std::size_t kSlots = 16384;  // a power of two
    static constexpr std::size_t kLongestCachedWord = 14;
    struct Slot {
        std::uint8_t length = 0;  // 0: empty
        std::int32_t row = 0;
        char16_t key[kLongestCachedWord] = {};
    };

    const HeadwordIndex& index_;
    std::vector<Slot> slots_;
};

}  // namespace neu
