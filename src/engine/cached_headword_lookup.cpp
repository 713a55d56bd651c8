#include "engine/cached_headword_lookup.h"

namespace neu {

std::int32_t CachedHeadwordLookup::FindAndRemember(std::u16string_view text,
                                                   std::size_t word_length, const WordKey& key) {
    bool decided_by_word;
    const std::int32_t row = index_.FindRow(text, word_length, decided_by_word);
    if (decided_by_word) slots_[SlotOf(key)] = Slot{key, row};
    return row;
}

}  // namespace neu
