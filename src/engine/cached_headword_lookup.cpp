/*
 * Answers the words that the inline FindRow cannot take from a slot, and fills the slots. A word
 * missing from its slot goes to FindAndRemember, one marked kDecidedByWhatFollows to
 * FindByWhatFollows. Slots are overwritten freely, since a reader compares the whole key first.
 */
#include "engine/cached_headword_lookup.h"

namespace kivo::core {

CachedHeadwordLookup::Found CachedHeadwordLookup::FindAndRemember(std::u16string_view text,
                                                                  std::size_t word_length,
                                                                  const WordKey& key) {
    const HeadwordIndex::Lookup lookup = index_.Find(text, word_length);
    const Found found = Lengthened(lookup.row);
    slots_[SlotOf(key)] =
        Slot{key, lookup.decided_by_word ? found : Found{kDecidedByWhatFollows, 0}};
    if (!lookup.decided_by_word)
        RememberByWhatFollows(WithWhatFollows(key, text, word_length), word_length, lookup, found);
    return found;
}

CachedHeadwordLookup::Found CachedHeadwordLookup::FindByWhatFollows(std::u16string_view text,
                                                                    std::size_t word_length,
                                                                    const WordKey& word_key) {
    // There is no key when the two characters are missing, not ASCII or past the 16 that fit; the
    // index is then asked every time.
    const std::optional<WordKey> key = WithWhatFollows(word_key, text, word_length);
    if (key) {
        const Slot& slot = slots_[SlotOf(*key)];
        if (slot.key == *key) return slot.found;
    }
    const HeadwordIndex::Lookup lookup = index_.Find(text, word_length);
    const Found found = Lengthened(lookup.row);
    RememberByWhatFollows(key, word_length, lookup, found);
    return found;
}

void CachedHeadwordLookup::RememberByWhatFollows(const std::optional<WordKey>& key,
                                                 std::size_t word_length,
                                                 const HeadwordIndex::Lookup& lookup,
                                                 const Found& found) {
    // For "a" the limit is 3: a search that ends after "a b" is kept, one that needs a fourth
    // character is not, as the key does not hold it.
    if (key && lookup.read <= word_length + kFollowingCharacters)
        slots_[SlotOf(*key)] = Slot{*key, found};
}

}  // namespace kivo::core
