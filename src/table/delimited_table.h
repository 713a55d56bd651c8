// Delimited-text reader: turns a whole CSV-like text into a two-dimensional table of cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "table/text_arena.h"
#include "table/unwritten_allocator.h"

namespace Parts {

// A cell holds a text (possibly empty) or no value at all; the two are distinct.
using Cell = std::optional<std::u16string>;
// A cell as the table hands it out: a view into the table's own text, valid while the table is
// not changed.
using CellView = std::optional<std::u16string_view>;

// How ParseTableInPlace may read a long stretch of rows after the last quote of the text: cut
// into pieces at row separators, each read by a task of its own. Without `run_tasks`, or for a
// stretch too short to cut, it reads row after row.
struct PieceReading {
    // Runs task(0) to task(count - 1), each once, in any order or at once, and returns when all
    // have run.
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)> run_tasks;
    std::size_t most_pieces = 1;
    std::size_t least_piece_characters = 65536;
};

// Raised when a table without dimensions is asked for its bounds.
class NoDimensionsError : public std::logic_error {
  public:
    NoDimensionsError() : std::logic_error("table has no dimensions") {}
};

// Two-dimensional table addressed (column, row) with inclusive bounds in both dimensions.
// A row costs what it holds: cells that were never stored take no room, and every stored text
// lives in one contiguous arena.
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
                           std::int32_t row_lower, std::int32_t row_upper) {
        // The reader's way, one more row at a time, inline for it.
        if (has_dimensions_ && row_upper == row_upper_ + 1 && column_lower == column_lower_ &&
            column_upper == column_upper_ && row_lower == row_lower_) {
            rows_.push_back(RowCells{});
            ++row_upper_;
            return;
        }
        ResizeRows(column_lower, column_upper, row_lower, row_upper);
    }

    // Stores a text into a cell; throws std::out_of_range outside the bounds. Storing a row's
    // cells in column order, rows in order, appends without moving anything.
    void Store(std::int32_t column, std::int32_t row, std::u16string_view text) {
        if (!Contains(column, row)) throw std::out_of_range("table cell out of range");
        RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
        const auto index = static_cast<std::uint32_t>(column - column_lower_);
        const bool next_of_last_row =
            index == cells.count &&
            (cells.count == 0 || cells.first + cells.count == cells_.size());
        if (!next_of_last_row) {
            RebuildRowAtEnd(row, index, text);
            return;
        }
        // The reader's way, each row's cells in column order and rows in order, inline for it.
        if (cells.count == 0) cells.first = static_cast<std::uint32_t>(cells_.size());
        AppendCell(text);
        ++cells.count;
    }
    // Stores `texts` into the row's cells from the lower column bound on, as Store would one
    // after another. A row without cells yet (the reader's every row) takes them in one step.
    void StoreRow(std::int32_t row, std::span<const std::u16string_view> texts) {
        if (!texts.empty() && Contains(column_lower_, row) &&
            texts.size() <= static_cast<std::size_t>(column_upper_ - column_lower_) + 1) {
            RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
            if (cells.count == 0) {
                cells.first = static_cast<std::uint32_t>(cells_.size());
                for (const std::u16string_view text : texts) AppendCell(text);
                cells.count = static_cast<std::uint32_t>(texts.size());
                return;
            }
        }
        std::int32_t column = column_lower_;
        for (const std::u16string_view text : texts) Store(column++, row, text);
    }
    // As ResizeRowsKeeping to `row`, SetSourceLine(row, line) and StoreRow(row, texts), one after
    // another; in one step for the reader's every row after the first, which lies just past
    // the last.
    void AppendRow(std::int32_t row, std::int32_t line,
                   std::span<const std::u16string_view> texts) {
        if (!has_dimensions_ || row != row_upper_ + 1 || texts.empty() ||
            texts.size() > static_cast<std::size_t>(column_upper_ - column_lower_) + 1) {
            ResizeRowsKeeping(column_lower_, column_upper_, row_lower_, row);
            SetSourceLine(row, line);
            StoreRow(row, texts);
            return;
        }
        rows_.push_back({static_cast<std::uint32_t>(cells_.size()), 0});
        ++row_upper_;
        SetSourceLine(row, line);
        for (const std::u16string_view text : texts) AppendCell(text);
        // Counted once they are all in, as StoreRow does, should one of them not fit.
        rows_.back().count = static_cast<std::uint32_t>(texts.size());
    }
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

    // Where the cells' texts lie: every text that a cell hands out begins at or after this, and
    // within 2^31 characters of it.
    const char16_t* CellText() const { return arena_.data(); }

    // The line of the source text (counting from 1) on which a row begins, as the reader
    // recorded it; a row it did not read counts as beginning on the line of its own number, a
    // row outside the table on line 0.
    std::int32_t SourceLine(std::int32_t row) const;
    void SetSourceLine(std::int32_t row, std::int32_t line) {
        // The reader's way: a row of a text without fields across lines begins on its own line.
        if (line == row && line_shifts_.empty() && Contains(column_lower_, row)) return;
        RecordSourceLine(row, line);
    }

    // Room for the rows, cells and characters of cell text expected, so that filling the table
    // does not reallocate (and briefly hold everything twice).
    void Reserve(std::size_t rows, std::size_t cells, std::size_t characters) {
        rows_.reserve(rows);
        cells_.reserve(cells);
        arena_.Reserve(characters);
    }

  private:
    friend std::int32_t ParseTableInPlace(TextArena text, std::size_t length, Table& table,
                                          const std::u16string& field_separator,
                                          const std::u16string& row_separator,
                                          const std::u16string& quote, const PieceReading& pieces);
    friend class PlainRowPieces;

    // A cell is where its text begins in the arena; it ends where the next cell's text begins.
    // Cells are only ever appended, texts with them, so that holds for every cell.
    static constexpr std::uint32_t kNoValueBit = 0x80000000u;
    static constexpr std::uint32_t kLargestArena = kNoValueBit - 1;
    // Trivial, so that room for rows that several threads fill is not written first; a row
    // made without its cells is RowCells{}.
    struct RowCells {
        std::uint32_t first;  // into cells_: the row's cells from the lower column bound on
        std::uint32_t count;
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
            at + 1 < cells_.size() ? cells_[at + 1] & ~kNoValueBit : arena_.size();
        return std::u16string_view(arena_.data() + cells_[at], end - cells_[at]);
    }
    void RecordSourceLine(std::int32_t row, std::int32_t line);
    void ResizeRows(std::int32_t column_lower, std::int32_t column_upper, std::int32_t row_lower,
                    std::int32_t row_upper);
    // The text by itself, not in a std::optional: the reader appends every cell of the file
    // here, and an optional of a view goes to a call through memory, where writing its flag and
    // reading it back in a wider word stalls the processor.
    void AppendCell(std::u16string_view text) {
        const std::size_t start = arena_.size();
        if (start + text.size() > kLargestArena || cells_.size() >= kLargestArena)
            ThrowTooMuchText();
        arena_.Append(text);
        cells_.push_back(static_cast<std::uint32_t>(start));
    }
    void AppendNoValue() {
        const std::size_t start = arena_.size();
        if (start > kLargestArena || cells_.size() >= kLargestArena) ThrowTooMuchText();
        cells_.push_back(static_cast<std::uint32_t>(start) | kNoValueBit);
    }
    [[noreturn]] static void ThrowTooMuchText();
    void RebuildRowAtEnd(std::int32_t row, std::uint32_t index, std::u16string_view text);

    bool has_dimensions_ = false;
    std::int32_t column_lower_ = 0, column_upper_ = -1, row_lower_ = 0, row_upper_ = -1;
    std::vector<RowCells, UnwrittenAllocator<RowCells>> rows_;  // one per row from the lower bound
    std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>> cells_;
    TextArena arena_;
    std::vector<LineShift> line_shifts_;  // in row order
};

// Reads `text` into `table`. When the table has no dimensions it first counts the fields of the
// first row and makes the table that wide. Returns the table's row upper bound (the rows read);
// throws NoDimensionsError when the text is empty and the table had no dimensions. Each row
// records the line of `text` on which it begins.
std::int32_t ParseTable(const std::u16string& text, Table& table,
                        const std::u16string& field_separator, const std::u16string& row_separator,
                        const std::u16string& quote);

// As ParseTable into a table made anew, reading the first `length` characters of the room of
// `text` (see TextArena::Room), which becomes the table's own arena: the cells' characters take
// the text's place, and the text is never held twice. The table is the same however `pieces`
// has the rows read.
std::int32_t ParseTableInPlace(TextArena text, std::size_t length, Table& table,
                               const std::u16string& field_separator,
                               const std::u16string& row_separator, const std::u16string& quote,
                               const PieceReading& pieces = {});

}  // namespace Parts
