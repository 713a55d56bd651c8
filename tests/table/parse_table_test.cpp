#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "table/delimited_table.h"

namespace {

using kivo::core::Cell;
using Rows = std::vector<std::vector<Cell>>;
const Cell kNoValue = std::nullopt;

Rows RowsOf(const kivo::core::Table& table) {
    Rows rows;
    for (std::int32_t row = table.RowLower(); row <= table.RowUpper(); ++row) {
        rows.emplace_back();
        for (std::int32_t column = table.ColumnLower(); column <= table.ColumnUpper(); ++column)
            rows.back().push_back(Cell(table.At(column, row)));
    }
    return rows;
}

// Reads the text into a new table, and again into a table of the same width that already holds
// a cell, which takes the rows read cell by cell: both must agree cell for cell and line for
// line.
Rows ParseCsv(const std::u16string& text) {
    kivo::core::Table table;
    const std::int32_t result = Parts::ParseTable(text, table, u",", u"\r\n", u"\"");
    EXPECT_EQ(result, table.RowUpper());
    EXPECT_EQ(table.ColumnLower(), 1);
    EXPECT_EQ(table.RowLower(), 1);

    kivo::core::Table shaped;
    shaped.Recreate(1, table.ColumnUpper(), 1, 1);
    shaped.Store(1, 1, u"old");  // the first field of a text is always stored over it
    EXPECT_EQ(Parts::ParseTable(text, shaped, u",", u"\r\n", u"\""), result);
    EXPECT_EQ(RowsOf(shaped), RowsOf(table));
    for (std::int32_t row = 1; row <= result; ++row)
        EXPECT_EQ(shaped.SourceLine(row), table.SourceLine(row)) << "row " << row;
    return RowsOf(table);
}

struct WholeTextCase {
    const char* name;
    std::u16string text;
    Rows expected;
};

// Two rows of fields of every length from 0 to 20 characters, longest last and then first, so
// that each length of cell text moves back by each distance that its row's separators make.
WholeTextCase FieldsOfEveryLength() {
    WholeTextCase c{"FieldsOfEveryLength", u"", {{}, {}}};
    constexpr int kLongest = 20;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i <= kLongest; ++i) {
            const int length = row == 0 ? i : kLongest - i;
            std::u16string field;
            for (int at = 0; at < length; ++at) field += static_cast<char16_t>(u'a' + at);
            c.text += (i == 0 ? u"" : u",") + field;
            c.expected[static_cast<std::size_t>(row)].push_back(field);
        }
        c.text += u"\r\n";
    }
    return c;
}

void PrintTo(const WholeTextCase& c, std::ostream* os) { *os << c.name; }

class WholeText : public testing::TestWithParam<WholeTextCase> {};

TEST_P(WholeText, ReadsRowsAndColumns) {
    EXPECT_EQ(ParseCsv(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ParseTable, WholeText,
    testing::Values(
        WholeTextCase{"FinalRowSeparatorAddsNoRow",
                      u"a,b,c\r\nd,e,f\r\n",
                      {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}}},
        WholeTextCase{
            "WithoutFinalSeparator", u"a,b,c\r\nd,e,f", {{u"a", u"b", u"c"}, {u"d", u"e", u"f"}}},
        WholeTextCase{
            "ShortLastRow", u"a,b,c\r\nd", {{u"a", u"b", u"c"}, {u"d", kNoValue, kNoValue}}},
        WholeTextCase{"SingleCharacter", u"x", {{u"x"}}},
        WholeTextCase{"RowSeparatorAlone", u"\r\n", {{u""}}},
        WholeTextCase{
            "EmptyFirstLineMakesOneColumn", u"\r\na,b,c\r\nd,e,f", {{u""}, {u"a"}, {u"d"}}},
        WholeTextCase{"LoneLineFeedsAreNotRowSeparators",
                      u"a,b,c\nd,e,f\n",
                      {{u"a", u"b", u"c\nd", u"e", u"f\n"}}},
        WholeTextCase{"QuotedLastFieldAddsAColumn",
                      u"v,e,\"c\"\r\nx,y,z",
                      {{u"v", u"e", u"c", u""}, {u"x", u"y", u"z", kNoValue}}},
        WholeTextCase{"QuotedFieldAcrossLinesInFirstRow",
                      u"\"x\r\ny\",b\r\nc,d,e",
                      {{u"x\r\ny", u"b"}, {u"c", u"d"}}},
        // The first row is read twice (first to count its fields): reading it must leave the
        // text as it was, also when its cells are stored in the text's own place.
        WholeTextCase{"EscapedQuotesInTheFirstRow",
                      u"\"a\"\"b\",\"\"\"\"\r\n\"c\"\"\",d",
                      {{u"a\"b", u"\"", u""}, {u"c\"", u"d", kNoValue}}},
        // Where pieces are cut: a row separator after carriage returns, empty rows, a wide row
        // and a last row without separator.
        WholeTextCase{"CarriageReturnsBeforeRowSeparators",
                      u"a,b\r\r\nc\r\r\r\n\r\n,d,e,f\r\n\rg",
                      {{u"a", u"b\r"},
                       {u"c\r\r", kNoValue},
                       {u"", kNoValue},
                       {u"", u"d"},
                       {u"\rg", kNoValue}}},
        WholeTextCase{"PlainRowsAfterAQuotedHeader",
                      u"\"h\r\n1\",h2\r\na,b\r\nc\r\n,d",
                      {{u"h\r\n1", u"h2"}, {u"a", u"b"}, {u"c", kNoValue}, {u"", u"d"}}},
        // Its value takes a row separator that the text does not hold: more than the text.
        WholeTextCase{"OpenQuoteFromTheStart", u"\"xyz", {{u"xyz\r\n"}}}, FieldsOfEveryLength()),
    kivo_test::CaseName());

TEST(ParseTable, EmptyTextWithoutDimensionsFails) {
    kivo::core::Table table;
    EXPECT_THROW(Parts::ParseTable(u"", table, u",", u"\r\n", u"\""),
                 kivo::core::NoDimensionsError);
    EXPECT_FALSE(table.HasDimensions());
}

struct RowCase {
    const char* name;
    std::u16string row_text;
    Rows expected;  // the rows after the three-field first row
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowAfterThreeFields : public testing::TestWithParam<RowCase> {};

TEST_P(RowAfterThreeFields, ReadsFieldsByTheQuotingRules) {
    Rows rows = ParseCsv(u"h1,h2,h3\r\n" + GetParam().row_text);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (std::vector<Cell>{u"h1", u"h2", u"h3"}));
    rows.erase(rows.begin());
    EXPECT_EQ(rows, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ParseTable, RowAfterThreeFields,
    testing::Values(
        RowCase{"EmptyLine", u"\r\n", {{u"", kNoValue, kNoValue}}},
        RowCase{"ShortRow", u"a,b", {{u"a", u"b", kNoValue}}},
        RowCase{"WideRowDropsExtraFields", u"c,d,e,f,g", {{u"c", u"d", u"e"}}},
        RowCase{"EmptyFields", u",b,", {{u"", u"b", u""}}},
        RowCase{"BlanksAreKept", u"a, b ,1 ", {{u"a", u" b ", u"1 "}}},
        RowCase{"LoneCarriageReturnInsideField", u"d,e\rf", {{u"d", u"e\rf", kNoValue}}},
        RowCase{"QuotedComma", u"\"a,b\",c,1", {{u"a,b", u"c", u"1"}}},
        RowCase{"DoubledQuote", u"\"a\"\"b\",c,1", {{u"a\"b", u"c", u"1"}}},
        RowCase{"OnlyADoubledQuote", u"\"\"\"\",b,1", {{u"\"", u"b", u"1"}}},
        RowCase{"EmptyQuotedFields", u"\"\",b,\"\"", {{u"", u"b", u""}}},
        RowCase{"QuotedLastFieldAddsAField", u"x,\"ab\"", {{u"x", u"ab", u""}}},
        RowCase{"QuotedThenSeparatorAtEnd", u"\"ab\",", {{u"ab", u"", kNoValue}}},
        RowCase{"CharacterAfterClosingQuoteAtLineEndIsPassedOver",
                u"\"ab\"x",
                {{u"ab", u"", kNoValue}}},
        RowCase{"QuoteInsidePlainField", u"ab\"c,d,1", {{u"ab\"c", u"d", u"1"}}},
        RowCase{"StrayQuotesAreDropped", u"\"ab\"cd\"ef\",y", {{u"abcdef", u"y", kNoValue}}},
        RowCase{"StrayQuoteRunsAcrossLines",
                u"\"ab\"x,y\r\nq,r\r\n\"s\",t",
                {{u"abx,y\r\nq,r\r\ns", u"t", kNoValue}}},
        RowCase{"QuotedFieldAcrossLines",
                u"a,\"x\r\ny\",b\r\nc,d",
                {{u"a", u"x\r\ny", u"b"}, {u"c", u"d", kNoValue}}},
        RowCase{"OpenQuoteAtEnd", u"a,\"xyz", {{u"a", u"xyz\r\n", kNoValue}}},
        RowCase{"OpenQuoteAtEndWithSeparator", u"a,\"xyz\r\n", {{u"a", u"xyz\r\n", kNoValue}}},
        RowCase{"OpenQuoteWithCommaAtEnd", u"a,\"xy,", {{u"a", u"xy,\r\n", kNoValue}}},
        RowCase{"LastLineTakenUnchanged", u"a,\"x\r\ny\"", {{u"a", u"x\r\ny\"", kNoValue}}},
        RowCase{"LastLineClosedWithSeparator", u"a,\"x\r\ny\"\r\n", {{u"a", u"x\r\ny", u""}}}),
    kivo_test::CaseName());

TEST(ParseTable, EmptyQuotedFieldsFillAFourColumnTable) {
    EXPECT_EQ(ParseCsv(u"h1,h2,h3,h4\r\n\"\",b,\"\""),
              (Rows{{u"h1", u"h2", u"h3", u"h4"}, {u"", u"b", u"", u""}}));
}

TEST(ParseTable, TableWithDimensionsKeepsItsColumnsAndStoresFromRowOne) {
    kivo::core::Table table;
    table.Recreate(1, 2, 1, 1);
    table.Store(2, 1, u"old");  // kept where the text gives row 1 no second field
    EXPECT_EQ(Parts::ParseTable(u"a\r\nd\r\ne,f", table, u",", u"\r\n", u"\""), 3);
    EXPECT_EQ(RowsOf(table), (Rows{{u"a", u"old"}, {u"d", kNoValue}, {u"e", u"f"}}));
    EXPECT_EQ(Parts::ParseTable(u"a,b,c", table, u",", u"\r\n", u"\""), 1);
    EXPECT_EQ(RowsOf(table), (Rows{{u"a", u"b"}}));
}

// A table with dimensions keeps the text of a cell that the text does not store into, beside a
// quoted value that was written over its own source.
TEST(ParseTable, TableWithDimensionsKeepsTheTextOfACellNotStoredInto) {
    kivo::core::Table table;
    table.Recreate(1, 2, 1, 1);
    table.Store(2, 1, u"old");
    EXPECT_EQ(Parts::ParseTable(u"\"a\"\"b", table, u",", u"\r\n", u"\""), 1);
    EXPECT_EQ(RowsOf(table), (Rows{{u"a\"b\r\n", u"old"}}));
}

TEST(Table, CellsStoredOutOfOrderKeepTheirRows) {
    kivo::core::Table table;
    table.Recreate(1, 3, 1, 2);
    table.Store(1, 1, u"a");
    table.Store(1, 2, u"d");
    table.Store(3, 1, u"c");   // row 1 again, past a column without value
    table.Store(1, 2, u"dd");  // a text replaced
    table.Store(2, 2, u"");
    table.ResizeRowsKeeping(1, 3, 1, 3);
    EXPECT_EQ(
        RowsOf(table),
        (Rows{{u"a", kNoValue, u"c"}, {u"dd", u"", kNoValue}, {kNoValue, kNoValue, kNoValue}}));
    EXPECT_THROW(table.Store(4, 1, u"x"), std::out_of_range);
    EXPECT_EQ(table.Find(4, 1), std::nullopt);
    // Stored cells reach as far as the last cell written, one without value included.
    for (const auto& [row, stored] : {std::pair{1, 3u}, {2, 2u}, {3, 0u}, {4, 0u}, {0, 0u}})
        EXPECT_EQ(table.StoredCells(row), stored) << "row " << row;
}

TEST(ParseTable, OtherSeparatorsAndQuote) {
    kivo::core::Table table;
    Parts::ParseTable(u"a;'b;c'||d;e", table, u";", u"||", u"'");
    EXPECT_EQ(RowsOf(table), (Rows{{u"a", u"b;c", u""}, {u"d", u"e", kNoValue}}));
}

// A field still open at the end takes a whole row separator, longer here than what it drops.
TEST(ParseTable, OpenQuoteTakesALongRowSeparatorAtTheEnd) {
    kivo::core::Table table;
    EXPECT_EQ(Parts::ParseTable(u"'ab", table, u";", u"|||", u"'"), 1);
    EXPECT_EQ(RowsOf(table), (Rows{{u"ab|||"}}));
}

TEST(ParseTable, ManyRowsKeepTheirOrderAndContents) {
    const auto headword = [](int i) { return std::u16string{u'w', char16_t(u'a' + i % 26)}; };
    std::u16string text = u"h,r,c\r\n";
    for (int i = 0; i < 5000; ++i) text.append(headword(i)).append(u",x,1\r\n");
    kivo::core::Table table;
    EXPECT_EQ(Parts::ParseTable(text, table, u",", u"\r\n", u"\""), 5001);
    EXPECT_EQ(table.At(1, 2), headword(0));
    EXPECT_EQ(table.At(1, 5001), headword(4999));
}

}  // namespace
