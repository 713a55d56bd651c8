#include "engine/cached_headword_lookup.h"

namespace neu {

std::int32_t CachedHeadwordLookup::FindAndRemember(std::u16string_view text,
                                                   std::size_t word_length, const WordKey& key) {
    HeadwordIndex::Reach reach;
    const std::int32_t row = index_.FindRow(text, word_length, reach);
    slots_[SlotOf(key)] = Slot{key, reach.decided_by_word ? row : kDecidedByWhatFollows};
    if (!reach.decided_by_word) RememberByWhatFollows(text, word_length, reach, row);
    return row;
}

std::int32_t CachedHeadwordLookup::FindByWhatFollows(std::u16string_view text,
                                                     std::size_t word_length) {
    if (WordKey key; KeyWithWhatFollows(text, word_length, key)) {
        const Slot& slot = slots_[SlotOf(key)];
        if (slot.key == key) return slot.row;
    }
    HeadwordIndex::Reach reach;
    const std::int32_t row = index_.FindRow(text, word_length, reach);
    RememberByWhatFollows(text, word_length, reach, row);
    return row;
}

void CachedHeadwordLookup::RememberByWhatFollows(std::u16string_view text, std::size_t word_length,
                                                 const HeadwordIndex::Reach& reach,
                                                 std::int32_t row) {
    WordKey key;
    if (reach.compared <= word_length + kFollowingCharacters &&
        KeyWithWhatFollows(text, word_length, key))
        slots_[SlotOf(key)] = Slot{key, row};
}

}  // namespace neu
