// A per-run cache in front of the headword index.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/headword_index.h"
#include "engine/word_characters.h"

namespace kivo::core {

// Remembers the rows found for recent words, so a long text of ordinary words mostly skips the
// binary searches of the index. Belongs to one run.
class CachedHeadwordLookup {
  public:
    explicit CachedHeadwordLookup(const HeadwordIndex& index) : index_(index), slots_(kSlots) {}

    // A row found, with the length of its headword (0 for no row), which the scan cuts the
    // text by: remembered with the row, it is not looked up in the table for every word.
    struct Found {
        std::int32_t row = 0;
        std::uint32_t headword_length = 0;
    };

    // How many characters after a word a lookup may read, besides the index's longest headword:
    // the keys of what follows a word (see kDecidedByWhatFollows) hold the two after it.
    static constexpr std::size_t kFollowingCharacters = 2;

    // As HeadwordIndex::FindRow for a `text` that begins with a word character, and sets
    // `word_length` to the length of the run of word characters at its front. Inline: the scan
    // calls it for every word.
    Found FindRow(std::u16string_view text, std::size_t& word_length) {
        // One pass finds the word's end and, for a word short enough to remember, its key. The
        // first character is a word character and keeps its case.
        WordKey key{text[0], 0};
        const std::size_t size = text.size();
        std::size_t length = PackWord(text, 1, std::min(size, kCharactersPerPart), key.front);
        if (length == kCharactersPerPart)
            length = PackWord(text, length, std::min(size, kLongestCachedWord), key.back);
        if (length == kLongestCachedWord) {
            while (length < size && IsWordCharacter(text[length])) ++length;
            if (length > kLongestCachedWord) {
                word_length = length;
                return Lengthened(index_.Find(text, length).row);
            }
        }
        word_length = length;
        const Slot& slot = slots_[SlotOf(key)];
        if (!(slot.key == key)) return FindAndRemember(text, length, key);
        return slot.found.row == kDecidedByWhatFollows ? FindByWhatFollows(text, length, key)
                                                       : slot.found;
    }

  private:
    // 1.5 MB of slots: over 10 MB of real English (a few thousand words, and the keys of what
    // follows the words that phrases begin with) a run makes 576 million instructions in 70.7 ms,
    // against 594 million in 74.3 ms with a quarter of the slots, where more words share one.
    static constexpr std::size_t kSlotBits = 16;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    // A word as the index sees it (first character exact, the rest case-folded), one byte per
    // character, up to 16 characters: word characters are ASCII and never 0, so equal keys are
    // equal words of equal length, and an empty slot (all 0) matches no word.
    struct WordKey {
        std::uint64_t front = 0;
        std::uint64_t back = 0;
        bool operator==(const WordKey&) const = default;
    };
    static constexpr std::size_t kCharactersPerPart = sizeof(std::uint64_t);
    static constexpr std::size_t kLongestCachedWord = 2 * kCharactersPerPart;
    struct Slot {
        WordKey key;
        Found found;  // its row may be kDecidedByWhatFollows
    };
    // The row of a word that some headword goes on past, with a separator ("a" in "a lot"),
    // depends on what follows the word. Such a word's slot says so, and its rows are kept under
    // keys of the word and the two characters after it, wherever those decide the row, as they
    // mostly do: "a" followed by " b" finds "a" whatever comes next, when no headword goes on
    // from "a b". Many common words are such words for the shipped dictionary ("a", "in", "it",
    // "of", "you"): without these keys a run over 10 MB of English takes 78 ms, with them 70 ms.
    static constexpr std::int32_t kDecidedByWhatFollows = -1;

    // Per ASCII character: the word character case-folded, or 0 for a separator.
    static constexpr std::array<std::uint8_t, 128> kFoldedWordCharacters = [] {
        std::array<std::uint8_t, 128> folded{};
        for (std::size_t c = 0; c < folded.size(); ++c)
            if (const auto unit = static_cast<char16_t>(c); IsWordCharacter(unit))
                folded[c] = static_cast<std::uint8_t>(FoldAsciiCase(unit));
        return folded;
    }();

    // Packs the folded word characters of text[from, to) into the bytes of `part` that stand
    // for those positions (position p in byte p modulo 8); returns where the word ends, or `to`.
    static std::size_t PackWord(std::u16string_view text, std::size_t from, std::size_t to,
                                std::uint64_t& part) {
        for (std::size_t at = from; at < to; ++at) {
            const char16_t c = text[at];
            const std::uint64_t folded =
                c < kFoldedWordCharacters.size() ? kFoldedWordCharacters[c] : 0;
            if (folded == 0) return at;
            part |= folded << (8 * (at % kCharactersPerPart));
        }
        return to;
    }

    static std::size_t SlotOf(const WordKey& key) {
        const std::uint64_t mixed =
            (key.front * 0x9E3779B97F4A7C15u) ^ (key.back * 0xC2B2AE3D27D4EB4Fu);
        return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
    }

    // The word's key extended by the two characters after it, when both are there and ASCII.
    // It is no word's own key: the character after the word is not a word character.
    static std::optional<WordKey> WithWhatFollows(WordKey key, std::u16string_view text,
                                                  std::size_t word_length) {
        const std::size_t length = word_length + kFollowingCharacters;
        if (length > kLongestCachedWord || length > text.size()) return std::nullopt;
        for (std::size_t at = word_length; at < length; ++at) {
            const char16_t c = FoldAsciiCase(text[at]);
            if (c == 0 || c >= kFoldedWordCharacters.size()) return std::nullopt;
            (at < kCharactersPerPart ? key.front : key.back) |= std::uint64_t{c}
                                                                << (8 * (at % kCharactersPerPart));
        }
        return key;
    }
    Found Lengthened(std::int32_t row) const {
        return {row, static_cast<std::uint32_t>(index_.HeadwordLength(row))};
    }
    Found FindByWhatFollows(std::u16string_view text, std::size_t word_length,
                            const WordKey& word_key);
    // Keeps the row under the word and what follows it, when those decided it.
    void RememberByWhatFollows(const std::optional<WordKey>& key, std::size_t word_length,
                               const HeadwordIndex::Lookup& lookup, const Found& found);
    // The index's answer for a word the cache does not hold, kept when the word decides it.
    Found FindAndRemember(std::u16string_view text, std::size_t word_length, const WordKey& key);

    const HeadwordIndex& index_;
    std::vector<Slot> slots_;
};

}  // namespace kivo::core
