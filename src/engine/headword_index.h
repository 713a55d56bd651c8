// Finds the dictionary row for the word at the front of a text without scanning every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/word_characters.h"
#include "table/delimited_table.h"

namespace kivo::core {

// A row matches a text when its headword is not empty, its first character equals the text's
// first character exactly, and the text begins with the headword ignoring ASCII letter case.
// The found row is the last of the first run of consecutive matching rows (rows 2 onward).
//
// The keys of the headwords (first character exact, the rest ASCII-folded) are kept in a flat
// array, sorted, each once with its first row; a key sorts before the keys it begins. The keys
// that begin with the text's first d characters form one range of it, so a lookup narrows that
// range a character at a time by binary search (none where the whole range goes on with the
// text's character at that end), and each key that the text begins with lies at the front of the
// range of its own length. The smallest of their rows begins the run. Where the run ends follows
// from two numbers per row: the first later row whose headword is not a prefix of the row's own,
// and how many characters the two share (see LastRowOfRun).
class HeadwordIndex {
  public:
    HeadwordIndex() = default;
    // The index reads headwords from `table`, which must outlive it and not change.
    explicit HeadwordIndex(const Table& table);

    // Row index of the found row, or 0 when no row matches. `text` must begin with a character.
    std::int32_t FindRow(std::u16string_view text) const;

    // A lookup's row and what it depends on, for a cache in front of the index.
    struct Lookup {
        std::int32_t row = 0;
        // No headword goes on past the word with a separator: every text that begins with the
        // same word (same first character, the rest equal ignoring ASCII case), followed by a
        // character that is not a word character or by nothing, finds the same row.
        bool decided_by_word = true;
        // Every text that begins with the same `read` characters (compared alike) finds the same
        // row; kReadToTheEnd when the lookup ran into the end of the text, which a longer text
        // would not have.
        std::size_t read = 0;
    };
    static constexpr std::size_t kReadToTheEnd = static_cast<std::size_t>(-1);
    // The same for a text whose first `word_length` characters are word characters.
    Lookup Find(std::u16string_view text, std::size_t word_length) const;

    // Length of a row's headword (0 for a row without one).
    std::size_t HeadwordLength(std::int32_t row) const { return HeadwordOf(row).size(); }
    // A lookup reads no further into its text than this many characters.
    std::size_t LongestHeadword() const { return longest_headword_; }

  private:
    // The first key characters of each entry sit in the entry itself, so that sorting (by
    // counting, see SortByKey) and the first steps of a lookup read numbers instead of the
    // table's text.
    static constexpr std::size_t kPrefixCharacters = 4;
    struct Entry {
        std::uint64_t prefix;  // key characters, 16 bits each from the top; 0 past the end
        const char16_t* headword;
        std::uint32_t length;
        std::int32_t row;
        std::u16string_view Headword() const { return {headword, length}; }
        char16_t KeyCharacterAt(std::size_t depth) const {
            if (depth >= kPrefixCharacters) return KeyCharacter(Headword(), depth);
            return static_cast<char16_t>(prefix >> (16 * (kPrefixCharacters - 1 - depth)));
        }
    };
    using Range = std::vector<Entry>::const_iterator;
    // Key order, as CompareKeys gives it.
    static int CompareEntryKeys(const Entry& a, const Entry& b);
    // Entries in row order into key order, the rows of one key in row order.
    static void SortByKey(std::vector<Entry>& entries);

    std::u16string_view HeadwordOf(std::int32_t row) const {
        return table_ == nullptr ? std::u16string_view()
                                 : table_->Find(1, row).value_or(std::u16string_view());
    }
    static bool SomeKeyGoesOnWithSeparator(Range from, Range to, std::size_t depth);
    static std::pair<Range, Range> NarrowTo(Range from, Range to, std::size_t depth, char16_t c);
    void SetNextRowsOffThePrefixes();
    std::int32_t LastRowOfRun(std::int32_t first, std::u16string_view text) const;

    const Table* table_ = nullptr;  // the indexed table, which must outlive the index
    std::int32_t last_row_ = 0;
    std::size_t longest_headword_ = 0;
    // The keys of the entry rows' headwords in key order, each with the first row that has it.
    std::vector<Entry> by_key_;
    // Per row: the first later row whose headword is not a prefix of this row's headword (an
    // empty one is a prefix of none, and has none), last_row_ + 1 when there is none; and how
    // many key characters the two headwords share, so that a lookup compares only the rest.
    struct NextOffPrefixes {
        std::int32_t row;
        std::uint32_t shared;
    };
    std::vector<NextOffPrefixes> next_off_prefixes_;
};

}  // namespace kivo::core
