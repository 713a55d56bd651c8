#include "engine/cached_headword_lookup.h"

#include <array>

#include "engine/word_characters.h"

namespace neu {

namespace {

// Per ASCII character: the word character case-folded, or 0 for a separator.
constexpr std::array<std::uint8_t, 128> kFoldedWordCharacters = [] {
    std::array<std::uint8_t, 128> folded{};
    for (std::size_t c = 0; c < folded.size(); ++c)
        if (const auto unit = static_cast<char16_t>(c); IsWordCharacter(unit))
            folded[c] = static_cast<std::uint8_t>(FoldAsciiCase(unit));
    return folded;
}();

// The folded word character, or 0 for a separator.
std::uint64_t FoldedWordCharacter(char16_t c) {
    return c < kFoldedWordCharacters.size() ? kFoldedWordCharacters[c] : 0;
}

}  // namespace

inline std::size_t CachedHeadwordLookup::SlotOf(const WordKey& key) {
    const std::uint64_t mixed =
        (key.front * 0x9E3779B97F4A7C15u) ^ (key.back * 0xC2B2AE3D27D4EB4Fu);
    return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
}

std::int32_t CachedHeadwordLookup::FindRow(std::u16string_view text, std::size_t& word_length) {
    // One pass finds the word's end and, for a word short enough to remember, its key.
    // The first character is a word character and keeps its case.
    WordKey key{text[0], 0};
    std::size_t length = 1;
    for (; length < text.size(); ++length) {
        const std::uint64_t c = FoldedWordCharacter(text[length]);
        if (c == 0) break;
        if (length < 8)
            key.front |= c << (8 * length);
        else if (length < kLongestCachedWord)
            key.back |= c << (8 * (length - 8));
    }
    word_length = length;
    bool decided_by_word;
    if (length > kLongestCachedWord) return index_.FindRow(text, length, decided_by_word);
    Slot& slot = slots_[SlotOf(key)];
    if (slot.key == key) return slot.row;
    const std::int32_t row = index_.FindRow(text, length, decided_by_word);
    if (decided_by_word) slot = Slot{key, row};
    return row;
}

}  // namespace neu
