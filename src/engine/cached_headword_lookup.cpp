/*
 * Handles the words that the inline FindRow cannot answer from their own slot, by asking the index
 * and storing the answer for next time. A new entry simply overwrites whatever shared its slot.
 */
#include "engine/cached_headword_lookup.h"

namespace neu {

CachedHeadwordLookup::Found CachedHeadwordLookup::FindAndRemember(std::u16string_view text,
                                                                  std::size_t word_length,
                                                                  const WordKey& key) {
    HeadwordIndex::Reach reach;
    const Found found = Lengthened(index_.FindRow(text, word_length, reach));
    // When the word alone does not settle the row, its slot gets a marker that sends later lookups
    // to FindByWhatFollows.
    slots_[SlotOf(key)] =
        Slot{key, reach.decided_by_word ? found : Found{kDecidedByWhatFollows, 0}};
    if (!reach.decided_by_word)
        RememberByWhatFollows(WithWhatFollows(key, text, word_length), word_length, reach, found);
    return found;
}

CachedHeadwordLookup::Found CachedHeadwordLookup::FindByWhatFollows(std::u16string_view text,
                                                                    std::size_t word_length,
                                                                    const WordKey& word_key) {
    // No key exists near the end of the text, before a non-ASCII character or for a word over 14
    // characters; the index is then asked each time.
    const std::optional<WordKey> key = WithWhatFollows(word_key, text, word_length);
    if (key) {
        const Slot& slot = slots_[SlotOf(*key)];
        if (slot.key == *key) return slot.found;
    }
    HeadwordIndex::Reach reach;
    const Found found = Lengthened(index_.FindRow(text, word_length, reach));
    RememberByWhatFollows(key, word_length, reach, found);
    return found;
}

void CachedHeadwordLookup::RememberByWhatFollows(const std::optional<WordKey>& key,
                                                 std::size_t word_length,
                                                 const HeadwordIndex::Reach& reach,
                                                 const Found& found) {
    // For "a" the limit is 1 + 2 = 3 characters: "a lot" and "a lid" share the key "a l", so a row
    // that needed a fourth character must not be kept under it.
    if (key && reach.compared <= word_length + kFollowingCharacters)
        slots_[SlotOf(*key)] = Slot{*key, found};
}

}  // namespace neu
