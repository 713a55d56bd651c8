#include "table/delimited_table.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace kivo::core {

namespace {

// The bounds of a table without dimensions cannot be asked for.
std::int32_t Bound(bool has_dimensions, std::int32_t bound) {
    if (!has_dimensions) throw NoDimensionsError();
    return bound;
}

std::size_t Extent(std::int32_t lower, std::int32_t upper) {
    if (upper < lower) throw std::out_of_range("table bounds out of range");
    return static_cast<std::size_t>(static_cast<std::int64_t>(upper) - lower + 1);
}

[[noreturn]] void ThrowTooMuchText() { throw std::length_error("table holds too much text"); }

}  // namespace

std::int32_t Table::ColumnLower() const { return Bound(has_dimensions_, column_lower_); }
std::int32_t Table::ColumnUpper() const { return Bound(has_dimensions_, column_upper_); }
std::int32_t Table::RowLower() const { return Bound(has_dimensions_, row_lower_); }
std::int32_t Table::RowUpper() const { return Bound(has_dimensions_, row_upper_); }

void Table::Recreate(std::int32_t column_lower, std::int32_t column_upper, std::int32_t row_lower,
                     std::int32_t row_upper) {
    Extent(column_lower, column_upper);
    rows_.assign(Extent(row_lower, row_upper), RowCells{});
    cells_.clear();
    text_.clear();
    line_shifts_.clear();
    column_lower_ = column_lower;
    column_upper_ = column_upper;
    row_lower_ = row_lower;
    row_upper_ = row_upper;
    has_dimensions_ = true;
}

void Table::ShapeColumns(std::int32_t column_lower, std::int32_t column_upper) {
    Extent(column_lower, column_upper);
    column_lower_ = column_lower;
    column_upper_ = column_upper;
    row_lower_ = 1;
    row_upper_ = 0;
    has_dimensions_ = true;
}

void Table::ResizeRowsKeeping(std::int32_t column_lower, std::int32_t column_upper,
                              std::int32_t row_lower, std::int32_t row_upper) {
    if (!has_dimensions_) {
        Recreate(column_lower, column_upper, row_lower, row_upper);
        return;
    }
    if (column_lower != column_lower_ || column_upper != column_upper_ || row_lower != row_lower_)
        throw std::out_of_range("only the last row bound of a table can change");
    rows_.resize(Extent(row_lower_, row_upper));
    row_upper_ = row_upper;
}

// Only the row whose cells are the last ones can take another cell where it stands; any other
// change makes the row anew at the end.
void Table::Store(std::int32_t column, std::int32_t row, std::u16string_view text) {
    if (!Contains(column, row)) throw std::out_of_range("table cell out of range");
    RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
    const auto index = static_cast<std::uint32_t>(column - column_lower_);
    const bool last = cells.count == 0 || cells.first + cells.count == cells_.size();
    if (!last || index < cells.count) {
        RebuildRowAtEnd(row, index, text);
        return;
    }
    if (cells.count == 0) cells.first = static_cast<std::uint32_t>(cells_.size());
    for (; cells.count < index; ++cells.count) AppendNoValue();
    AppendCell(text);
    ++cells.count;
}

void Table::AppendCell(std::u16string_view text) {
    if (text.size() > kLargestText - text_.size() || cells_.size() >= kNoValueBit)
        ThrowTooMuchText();
    cells_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(text);  // a view into text_ itself is copied before the old buffer goes
}

void Table::AppendNoValue() {
    if (cells_.size() >= kNoValueBit) ThrowTooMuchText();
    cells_.push_back(static_cast<std::uint32_t>(text_.size()) | kNoValueBit);
}

void Table::RebuildRowAtEnd(std::int32_t row, std::uint32_t index, std::u16string_view text) {
    RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
    const std::uint32_t count = std::max(cells.count, index + 1);
    std::vector<Cell> copies;  // `text` and the old cells lie in text_, which can move
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i == index)
            copies.emplace_back(text);
        else
            copies.emplace_back(Find(column_lower_ + static_cast<std::int32_t>(i), row));
    }
    cells.first = static_cast<std::uint32_t>(cells_.size());
    cells.count = 0;
    for (const Cell& copy : copies) {
        if (copy)
            AppendCell(*copy);
        else
            AppendNoValue();
        ++cells.count;
    }
}

void Table::StoreRowsOf(const Table& read) {
    if (read.row_upper_ < 1) return;
    // Grown from row 1 one row at a time, the rows after the first begin without cells.
    ResizeRowsKeeping(column_lower_, column_upper_, row_lower_, 1);
    ResizeRowsKeeping(column_lower_, column_upper_, row_lower_, read.row_upper_);
    for (std::int32_t row = 1; row <= read.row_upper_; ++row) {
        SetSourceLine(row, read.SourceLine(row));
        const auto stored = static_cast<std::int32_t>(read.StoredCells(row));
        for (std::int32_t column = column_lower_; column < column_lower_ + stored; ++column)
            if (const CellView cell = read.At(column, row)) Store(column, row, *cell);
    }
}

std::int32_t Table::SourceLine(std::int32_t row) const {
    if (!has_dimensions_ || row < row_lower_ || row > row_upper_) return 0;
    const auto after = std::upper_bound(
        line_shifts_.begin(), line_shifts_.end(), row,
        [](std::int32_t wanted, const LineShift& shift) { return wanted < shift.row; });
    return row + (after == line_shifts_.begin() ? 0 : std::prev(after)->lines_after);
}

void Table::RecordSourceLine(std::int32_t row, std::int32_t line) {
    while (!line_shifts_.empty() && line_shifts_.back().row >= row) line_shifts_.pop_back();
    const std::int32_t lines_after = line - row;
    const std::int32_t before = line_shifts_.empty() ? 0 : line_shifts_.back().lines_after;
    if (lines_after != before) line_shifts_.push_back({row, lines_after});
}

// Reads a table's text into its cells, row after row; the table has no rows yet and its cells
// no texts. Positions are offsets into that text. Each stored field's characters move back to
// just after the text of the cells before, which is never ahead of them: separators and quotes
// are dropped, never added, except that a field still open at the end of the text takes a row
// separator that the text may lack, and the text is lengthened for it.
class TableReader {
  public:
    TableReader(Table& table, char16_t field_separator, std::u16string_view row_separator,
                char16_t quote)
        : table_(table),
          end_(table.text_.size()),
          field_separator_(field_separator),
          row_separator_(row_separator),
          quote_(quote) {}

    // The table's last row; throws when the text was empty and the table had no dimensions.
    std::int32_t Read() {
        if (!CountingPass()) {
            column_lower_ = table_.column_lower_;
            column_upper_ = table_.column_upper_;
        }
        try {
            ReadRows();
        } catch (...) {
            EndCellText();  // the table keeps the rows stored so far
            throw;
        }
        EndCellText();
        return table_.RowUpper();
    }

  private:
    static constexpr std::size_t kNotFound = std::u16string_view::npos;

    // A table without dimensions is read first only to count the first row's fields.
    bool CountingPass() const { return !table_.HasDimensions(); }

    void ReadRows() {
        while (read_ < end_) {
            CutLine();
            if (!CountingPass()) table_.AppendRow(line_number_);
            ReadFields();
            if (CountingPass()) RestartWithCountedColumns();
        }
    }

    // The last cell's text ends where the text does.
    void EndCellText() {
        if (table_.HasDimensions()) table_.text_.resize(written_);
    }

    // The first row has been read only to count its fields: shape the table and read again.
    void RestartWithCountedColumns() {
        table_.ShapeColumns(1, column_);
        column_lower_ = 1;
        column_upper_ = column_;
        read_ = 0;
        line_number_ = 0;
        // Every row separator begins with its first character, so counting that bounds the rows;
        // a row seldom stores more than a few fields.
        constexpr std::size_t kUsualFieldsPerRow = 4;
        const std::u16string_view text = Text();
        const auto rows =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), row_separator_.front())) +
            1;
        table_.rows_.reserve(rows);
        table_.cells_.reserve(rows * std::min(Extent(1, column_upper_), kUsualFieldsPerRow));
    }

    // The text being read. Built anew at each use: a value at the very end may make it longer.
    std::u16string_view Text() const { return {table_.text_.data(), end_}; }

    // Takes the next line off the text; returns whether a row separator ended it.
    bool CutLine() {
        ++line_number_;
        line_begin_ = read_;
        const std::size_t separator = FindRowSeparator(read_);
        if (separator == end_) {
            line_end_ = end_;
            read_ = end_;
            return false;
        }
        line_end_ = separator;
        read_ = separator + row_separator_.size();
        return true;
    }
    // Where the first row separator from `from` on begins, or end_.
    std::size_t FindRowSeparator(std::size_t from) const {
        const std::u16string_view text = Text();
        const std::u16string_view rest = row_separator_.substr(1);
        for (std::size_t at = from;; ++at) {
            at = Find(row_separator_.front(), at, end_);
            if (at == end_ || text.substr(at + 1, rest.size()) == rest) return at;
        }
    }
    // Where the first `c` in [from, to) is, or `to`.
    std::size_t Find(char16_t c, std::size_t from, std::size_t to) const {
        if (from >= to) return to;
        const char16_t* const text = table_.text_.data();
        return static_cast<std::size_t>(std::find(text + from, text + to, c) - text);
    }
    std::size_t FindInLine(char16_t c, std::size_t from) const {
        const std::size_t at = Find(c, from, line_end_);
        return at == line_end_ ? kNotFound : at;
    }
    bool CharacterIs(std::size_t at, char16_t c) const { return at < line_end_ && Text()[at] == c; }

    void ReadFields() {
        column_ = column_lower_ - 1;
        position_ = line_begin_;
        bool more = false;
        do {
            if (column_ == std::numeric_limits<std::int32_t>::max())
                throw std::length_error("a row has too many fields");
            ++column_;
            // The counting pass stores nothing (the table is made anew after it), and fields
            // past the last column are read and dropped.
            keep_ = !CountingPass() && column_ <= column_upper_;
            if (keep_) table_.AppendWrittenCell(written_);
            more = CharacterIs(position_, quote_) ? ReadQuotedField() : ReadPlainField();
            ++position_;  // past the field separator
        } while (more);
    }

    // Each Read...Field writes the value, sets the position and returns whether the row goes on.
    bool ReadPlainField() {
        const std::size_t separator = FindInLine(field_separator_, position_);
        const std::size_t value_end = separator == kNotFound ? line_end_ : separator;
        Keep(position_, value_end);
        position_ = value_end;
        return separator != kNotFound;
    }

    bool ReadQuotedField() {
        ++position_;
        for (;;) {
            const std::size_t closing = FindInLine(quote_, position_);
            if (closing != kNotFound) {
                Keep(position_, closing);
                position_ = closing + 1;
                if (position_ + 1 >= line_end_) return true;  // the line's last or last but one
                if (Text()[position_] == field_separator_) return true;
                if (Text()[position_] == quote_) {
                    Keep(position_, position_ + 1);  // a doubled quote stands for one
                    ++position_;
                }
                continue;  // after any other character that quote is dropped
            }
            // No closing quote on this line: the field runs on across the row separator.
            Keep(position_, line_end_);
            KeepRowSeparator();
            const bool separated = CutLine();
            if (!separated && FindInLine(field_separator_, line_begin_) == kNotFound) {
                Keep(line_begin_, line_end_);
                return false;
            }
            position_ = line_begin_;
        }
    }

    // Moves [from, to) of the text back to the end of the cells' text.
    void Keep(std::size_t from, std::size_t to) {
        if (!keep_ || to <= from) return;
        if (written_ != from) {
            char16_t* const text = table_.text_.data();
            std::char_traits<char16_t>::move(text + written_, text + from, to - from);
        }
        written_ += to - from;
    }
    // The row separator stands in the text where the value takes it, except after the last
    // line.
    void KeepRowSeparator() {
        if (!keep_) return;
        std::u16string& text = table_.text_;
        if (written_ + row_separator_.size() > text.size()) {
            if (written_ + row_separator_.size() > Table::kLargestText) ThrowTooMuchText();
            text.resize(written_ + row_separator_.size());
        }
        std::char_traits<char16_t>::copy(text.data() + written_, row_separator_.data(),
                                         row_separator_.size());
        written_ += row_separator_.size();
    }

    Table& table_;
    const std::size_t end_;
    const char16_t field_separator_;
    const std::u16string_view row_separator_;
    const char16_t quote_;

    std::int32_t column_lower_ = 1, column_upper_ = 1;
    std::int32_t column_ = 0;
    std::int32_t line_number_ = 0;  // of the line last cut
    std::size_t read_ = 0;          // where the next line begins
    std::size_t line_begin_ = 0, line_end_ = 0, position_ = 0;
    bool keep_ = false;        // whether the field being read is stored
    std::size_t written_ = 0;  // where the cells' text ends
};

std::int32_t ParseTable(std::u16string text, Table& table, std::u16string_view field_separator,
                        std::u16string_view row_separator, std::u16string_view quote) {
    if (row_separator.empty()) throw std::invalid_argument("empty row separator");
    if (text.size() > Table::kLargestText) ThrowTooMuchText();
    const char16_t field_character = field_separator.empty() ? u'\0' : field_separator.front();
    const char16_t quote_character = quote.empty() ? u'\0' : quote.front();
    if (!table.HasDimensions()) {
        table = Table();
        table.text_ = std::move(text);
        return TableReader(table, field_character, row_separator, quote_character).Read();
    }
    // A table with dimensions keeps its columns, and cells that the text does not store into.
    Table read;
    read.text_ = std::move(text);
    read.ShapeColumns(table.column_lower_, table.column_upper_);
    TableReader(read, field_character, row_separator, quote_character).Read();
    table.StoreRowsOf(read);
    return table.RowUpper();
}

}  // namespace kivo::core
