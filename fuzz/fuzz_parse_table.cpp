// Any text, with the dictionary's separators or with ones taken from the input, reads into a
// table whose every row is as wide as the first, or fails only for the empty text; read again
// into a table of that width that already holds a cell, it gives the same table.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "table/delimited_table.h"

namespace {

std::u16string AsUtf16(const std::uint8_t* data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    return text;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckSameTable(const kivo::core::Table& a, const kivo::core::Table& b) {
    Check(a.RowUpper() == b.RowUpper() && a.ColumnUpper() == b.ColumnUpper());
    for (std::int32_t row = 1; row <= a.RowUpper(); ++row) {
        Check(a.SourceLine(row) == b.SourceLine(row));
        for (std::int32_t column = 1; column <= a.ColumnUpper(); ++column)
            Check(a.At(column, row) == b.At(column, row));
    }
}

void ParseAndCheck(const std::u16string& text, const std::u16string& field,
                   const std::u16string& row, const std::u16string& quote) {
    kivo::core::Table table;
    try {
        const std::int32_t rows = Parts::ParseTable(text, table, field, row, quote);
        Check(rows == table.RowUpper() && rows >= 1 && table.ColumnUpper() >= 1);
        Check(table.At(1, 1).has_value());  // the first field of the first row is always stored
    } catch (const kivo::core::NoDimensionsError&) {
        Check(text.empty());
        return;
    }
    kivo::core::Table shaped;
    shaped.Recreate(1, table.ColumnUpper(), 1, 1);
    shaped.Store(1, 1, u"old");  // the first field of a text is always stored over it
    Check(Parts::ParseTable(text, shaped, field, row, quote) == table.RowUpper());
    CheckSameTable(table, shaped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ParseAndCheck(AsUtf16(data, size), u",", u"\r\n", u"\"");
    if (size >= 4) {
        // Separators from the first bytes: a one-character field separator and quote and a
        // one- or two-character row separator.
        const std::u16string field(1, static_cast<char16_t>(data[0] % 8 + u' '));
        const std::u16string quote(1, static_cast<char16_t>(data[1] % 8 + u'!'));
        std::u16string row(1, static_cast<char16_t>(data[2] % 4 + u'\n'));
        if (data[3] & 1) row.push_back(u'\n');
        ParseAndCheck(AsUtf16(data + 4, size - 4), field, row, quote);
    }
    return 0;
}
