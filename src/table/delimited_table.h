// Delimited-text reader: turns a whole CSV-like text into a two-dimensional table of cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::core {

// A cell holds a text (possibly empty) or no value at all; the two are distinct.
using Cell = std::optional<std::u16string>;
// A cell as the table hands it out: a view into the table's own text, valid while the table is
// not changed.
using CellView = std::optional<std::u16string_view>;

// Raised when a table without dimensions is asked for its bounds.
class NoDimensionsError : public std::logic_error {
  public:
    NoDimensionsError() : std::logic_error("table has no dimensions") {}
};

// Two-dimensional table addressed (column, row) with inclusive bounds in both dimensions.
// A row costs what it holds: cells that were never stored take no memory, and every stored text
// lies in one buffer, the table's text. A table that ParseTable reads makes that buffer of the
// text it was given, the cells' characters taking the place of the text's.
class Table {
  public:
    bool HasDimensions() const { return has_dimensions_; }
    std::int32_t ColumnLower() const;
    std::int32_t ColumnUpper() const;
    std::int32_t RowLower() const;
    std::int32_t RowUpper() const;

    // New bounds in both dimensions; every cell holds no value.
    void Recreate(std::int32_t column_lower, std::int32_t column_upper, std::int32_t row_lower,
                  std::int32_t row_upper);
    // Changes only the upper bound of the rows; cells inside the new bounds keep their contents.
    // A table without dimensions gets the given bounds.
    void ResizeRowsKeeping(std::int32_t column_lower, std::int32_t column_upper,
                           std::int32_t row_lower, std::int32_t row_upper);

    // Stores a copy of `text` into a cell; throws std::out_of_range outside the bounds.
    void Store(std::int32_t column, std::int32_t row, std::u16string_view text);

    // Throws std::out_of_range outside the bounds.
    CellView At(std::int32_t column, std::int32_t row) const {
        if (!Contains(column, row)) throw std::out_of_range("table cell out of range");
        return StoredAt(column, row);
    }
    // The cell, or no value when (column, row) lies outside the table.
    CellView Find(std::int32_t column, std::int32_t row) const {
        if (!Contains(column, row)) return std::nullopt;
        return StoredAt(column, row);
    }

    // How many cells of the row, from the lower column bound on, were stored (a stored cell may
    // still hold no value); every later cell of the row holds no value. 0 outside the table.
    std::size_t StoredCells(std::int32_t row) const {
        if (!Contains(column_lower_, row)) return 0;
        return rows_[static_cast<std::size_t>(row - row_lower_)].count;
    }

    // The line of the source text (counting from 1) on which a row begins, as the reader
    // recorded it; a row it did not read counts as beginning on the line of its own number, a
    // row outside the table on line 0.
    std::int32_t SourceLine(std::int32_t row) const;

  private:
    friend class TableReader;
    friend std::int32_t ParseTable(std::u16string text, Table& table,
                                   std::u16string_view field_separator,
                                   std::u16string_view row_separator, std::u16string_view quote);

    // A cell is where its text begins in text_; it ends where the next cell's text begins, or at
    // the end of text_. Cells and their texts are only ever appended together, so that holds for
    // every cell.
    static constexpr std::uint32_t kNoValueBit = 0x80000000u;
    static constexpr std::size_t kLargestText = kNoValueBit - 1;
    struct RowCells {
        std::uint32_t first = 0;  // into cells_: the row's cells from the lower column bound on
        std::uint32_t count = 0;
    };
    // From `row` on, rows begin `lines_after` lines after their own numbers (a field that ran
    // over line ends pushes the later rows down). Kept only where the difference changes, so an
    // ordinary table stores none.
    struct LineShift {
        std::int32_t row;
        std::int32_t lines_after;
    };

    bool Contains(std::int32_t column, std::int32_t row) const {
        return has_dimensions_ && column >= column_lower_ && column <= column_upper_ &&
               row >= row_lower_ && row <= row_upper_;
    }
    // The engine reads cells at every match, so this stays small enough to inline.
    CellView StoredAt(std::int32_t column, std::int32_t row) const {
        const RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
        const auto index = static_cast<std::uint32_t>(column - column_lower_);
        if (index >= cells.count) return std::nullopt;
        const std::size_t at = cells.first + index;
        if ((cells_[at] & kNoValueBit) != 0) return std::nullopt;
        const std::size_t end =
            at + 1 < cells_.size() ? cells_[at + 1] & ~kNoValueBit : text_.size();
        return std::u16string_view(text_.data() + cells_[at], end - cells_[at]);
    }

    // The reader's way in, inline for it: a row after the last one, and a cell whose text the
    // reader writes into text_ from `start` on, just after the text of the cells before.
    void AppendRow(std::int32_t line) {
        rows_.push_back({static_cast<std::uint32_t>(cells_.size()), 0});
        ++row_upper_;
        SetSourceLine(row_upper_, line);
    }
    void AppendWrittenCell(std::size_t start) {
        cells_.push_back(static_cast<std::uint32_t>(start));
        ++rows_.back().count;
    }

    // Bounds with columns but no rows yet, for the reader to append to.
    void ShapeColumns(std::int32_t column_lower, std::int32_t column_upper);
    void AppendCell(std::u16string_view text);
    void AppendNoValue();
    void RebuildRowAtEnd(std::int32_t row, std::uint32_t index, std::u16string_view text);
    // Stores the rows of `read`, a table of the same columns, from row 1 on, as if the table had
    // grown by one row for each.
    void StoreRowsOf(const Table& read);
    void SetSourceLine(std::int32_t row, std::int32_t line) {
        // A text without fields across lines has every row begin on the line of its own number.
        if (line != row || !line_shifts_.empty()) RecordSourceLine(row, line);
    }
    void RecordSourceLine(std::int32_t row, std::int32_t line);

    bool has_dimensions_ = false;
    std::int32_t column_lower_ = 0, column_upper_ = -1, row_lower_ = 0, row_upper_ = -1;
    std::u16string text_;
    std::vector<std::uint32_t> cells_;
    std::vector<RowCells> rows_;          // one per row from the lower bound
    std::vector<LineShift> line_shifts_;  // in row order
};

// Reads `text` into `table`; a table without dimensions is made anew, its cells' text in the
// buffer of `text`. When the table has no dimensions it first counts the fields of the first row
// and makes the table that wide; otherwise its columns stay and rows are stored from row 1 on.
// The field separator and the quote are one character each, the row separator one or more.
// Returns the table's row upper bound (the rows read); throws NoDimensionsError when the text is
// empty and the table had no dimensions, std::length_error for a text of 2^31 characters or
// more. Each row records the line of `text` on which it begins.
std::int32_t ParseTable(std::u16string text, Table& table, std::u16string_view field_separator,
                        std::u16string_view row_separator, std::u16string_view quote);

}  // namespace kivo::core

// The table reader by its module's name.
namespace Parts {
using kivo::core::ParseTable;
}  // namespace Parts
