/*
 * Walks the table from row 2 and returns the last row of the first unbroken run of rows whose
 * headword begins the text, so a later run is never reached.
 */
#include "engine/linear_lookup.h"

#include "engine/word_characters.h"

namespace kivo_test {

namespace {

bool RowMatches(const kivo::core::Table& table, std::int32_t row, std::u16string_view text) {
    const kivo::core::CellView cell = table.Find(1, row);
    if (!cell || cell->empty()) return false;
    const std::u16string_view headword = *cell;
    // The first character has to match exactly and only the later ones are folded, so "cAT" finds
    // the headword cat but "Cat" does not.
    if (headword[0] != text[0] || text.size() < headword.size()) return false;
    for (std::size_t i = 0; i < headword.size(); ++i)
        if (kivo::core::FoldAsciiCase(headword[i]) != kivo::core::FoldAsciiCase(text[i]))
            return false;
    return true;
}

}  // namespace

std::int32_t LinearLookup(const kivo::core::Table& table, std::u16string_view text) {
    const std::int32_t last_row = table.RowUpper();
    bool seen = false;
    for (std::int32_t row = 2; row <= last_row; ++row) {
        if (RowMatches(table, row, text))
            seen = true;
        else if (seen)
            return row - 1;
    }
    // A run still open here reaches the table's end, so its last row is the table's; 0 means no
    // match.
    return seen ? last_row : 0;
}

}  // namespace kivo_test
