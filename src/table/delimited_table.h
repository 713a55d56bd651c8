// Delimited-text reader: turns a whole CSV-like text into a two-dimensional table of cells.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

namespace Parts {

// A cell holds a text (possibly empty) or no value at all; the two are distinct.
using Cell = std::optional<std::u16string>;

// Raised when a table without dimensions is asked for its bounds.
class NoDimensionsError : public std::logic_error {
  public:
    NoDimensionsError() : std::logic_error("table has no dimensions") {}
};

// Two-dimensional table addressed (column, row) with inclusive bounds in both dimensions.
// Rows are kept in a deque so that growing the table never moves the rows already stored.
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

    // Throws std::out_of_range outside the bounds.
    Cell& At(std::int32_t column, std::int32_t row);
    const Cell& At(std::int32_t column, std::int32_t row) const;
    // The cell, or nullptr when (column, row) lies outside the table.
    const Cell* Find(std::int32_t column, std::int32_t row) const;

  private:
    std::size_t IndexOf(std::int32_t column, std::int32_t row) const;

    bool has_dimensions_ = false;
    std::int32_t column_lower_ = 0, column_upper_ = -1, row_lower_ = 0, row_upper_ = -1;
    std::deque<Cell> cells_;  // row-major
};

// Reads `text` into `table`. When the table has no dimensions it first counts the fields of the
// first row and makes the table that wide. Returns the table's row upper bound (the rows read);
// throws NoDimensionsError when the text is empty and the table had no dimensions.
std::int32_t ParseTable(const std::u16string& text, Table& table,
                        const std::u16string& field_separator, const std::u16string& row_separator,
                        const std::u16string& quote);

}  // namespace Parts
