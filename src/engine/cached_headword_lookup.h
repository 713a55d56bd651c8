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

    // As HeadwordIndex::FindRow for a `text` that begins with a word character, and sets
    // `word_length` to the length of the run of word characters at its front.
    std::int32_t FindRow(std::u16string_view text, std::size_t& word_length);

  private:
    static constexpr std::size_t kSlotBits = 14;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    // A word as the trie sees it (first character exact, the rest case-folded), one byte per
    // character, up to 16 characters: word characters are ASCII and never 0, so equal keys are
    // equal words of equal length, and an empty slot (all 0) matches no word.
    struct WordKey {
        std::uint64_t front = 0;
        std::uint64_t back = 0;
        bool operator==(const WordKey&) const = default;
    };
    static constexpr std::size_t kLongestCachedWord = 2 * sizeof(std::uint64_t);
    struct Slot {
        WordKey key;
        std::int32_t row = 0;
    };

    static std::size_t SlotOf(const WordKey& key);

    const HeadwordIndex& index_;
    std::vector<Slot> slots_;
};

}  // namespace neu
