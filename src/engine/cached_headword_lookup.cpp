#include "engine/cached_headword_lookup.h"

#include <algorithm>

namespace neu {

// Words are short: a plain loop beats a call to memcmp.
static bool SameKey(const char16_t* a, const char16_t* b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::int32_t CachedHeadwordLookup::FindRow(std::u16string_view text, std::size_t& word_length) {
    // One pass finds the word's end and, for a word short enough to remember, its cache key.
    char16_t key[kLongestCachedWord];
    std::uint32_t hash = 2166136261u;  // FNV-1a over the word as the trie sees it
    word_length = 0;
    for (; word_length < text.size() && IsWordCharacter(text[word_length]); ++word_length) {
        if (word_length >= kLongestCachedWord) continue;
        key[word_length] = word_length == 0 ? text[0] : FoldAsciiCase(text[word_length]);
        hash = (hash ^ key[word_length]) * 16777619u;
    }
    bool decided_by_word;
    if (word_length > kLongestCachedWord) return index_.FindRow(text, word_length, decided_by_word);
    Slot& slot = slots_[hash & (kSlots - 1)];
    if (slot.length == word_length && SameKey(key, slot.key, word_length)) return slot.row;
    const std::int32_t row = index_.FindRow(text, word_length, decided_by_word);
    if (decided_by_word) {
        slot.length = static_cast<std::uint8_t>(word_length);
        slot.row = row;
        std::copy(key, key + word_length, slot.key);
    }
    return row;
}

}  // namespace neu
