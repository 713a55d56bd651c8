#include "table/delimited_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>

#include "table/character_search.h"

namespace Parts {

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

}  // namespace

std::int32_t Table::ColumnLower() const { return Bound(has_dimensions_, column_lower_); }
std::int32_t Table::ColumnUpper() const { return Bound(has_dimensions_, column_upper_); }
std::int32_t Table::RowLower() const { return Bound(has_dimensions_, row_lower_); }
std::int32_t Table::RowUpper() const { return Bound(has_dimensions_, row_upper_); }

void Table::Recreate(std::int32_t column_lower, std::int32_t column_upper, std::int32_t row_lower,
                     std::int32_t row_upper) {
    Extent(column_lower, column_upper);
    const std::size_t rows = Extent(row_lower, row_upper);
    rows_.assign(rows, RowCells{});
    cells_.clear();
    arena_.Clear();
    line_shifts_.clear();
    column_lower_ = column_lower;
    column_upper_ = column_upper;
    row_lower_ = row_lower;
    row_upper_ = row_upper;
    has_dimensions_ = true;
}

void Table::ResizeRows(std::int32_t column_lower, std::int32_t column_upper, std::int32_t row_lower,
                       std::int32_t row_upper) {
    if (!has_dimensions_) {
        Recreate(column_lower, column_upper, row_lower, row_upper);
        return;
    }
    if (column_lower != column_lower_ || column_upper != column_upper_ || row_lower != row_lower_)
        throw std::out_of_range("only the last row bound of a table can change");
    rows_.resize(Extent(row_lower_, row_upper), RowCells{});
    row_upper_ = row_upper;
}

// A row that is stored into out of order (only ever a table that was passed in with cells) is
// copied to the end with the new text, so that every cell still ends where the next begins.
void Table::RebuildRowAtEnd(std::int32_t row, std::uint32_t index, std::u16string_view text) {
    RowCells& cells = rows_[static_cast<std::size_t>(row - row_lower_)];
    const std::uint32_t count = std::max(cells.count, index + 1);
    std::vector<Cell> copies;  // `text` and the old cells lie in the arena, which can move
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i == index)
            copies.emplace_back(text);
        else
            copies.emplace_back(At(column_lower_ + static_cast<std::int32_t>(i), row));
    }
    cells.first = static_cast<std::uint32_t>(cells_.size());
    cells.count = count;
    for (const Cell& copy : copies) {
        if (copy)
            AppendCell(*copy);
        else
            AppendNoValue();
    }
}

void Table::ThrowTooMuchText() { throw std::length_error("table holds too much text"); }

std::int32_t Table::SourceLine(std::int32_t row) const {
    if (!has_dimensions_ || row < row_lower_ || row > row_upper_) return 0;
    const auto after = std::upper_bound(
        line_shifts_.begin(), line_shifts_.end(), row,
        [](std::int32_t wanted, const LineShift& shift) { return wanted < shift.row; });
    return row + (after == line_shifts_.begin() ? 0 : std::prev(after)->lines_after);
}

void Table::RecordSourceLine(std::int32_t row, std::int32_t line) {
    if (!has_dimensions_ || row < row_lower_ || row > row_upper_)
        throw std::out_of_range("table row out of range");
    while (!line_shifts_.empty() && line_shifts_.back().row >= row) line_shifts_.pop_back();
    const std::int32_t lines_after = line - row;
    const std::int32_t before = line_shifts_.empty() ? 0 : line_shifts_.back().lines_after;
    if (lines_after != before) line_shifts_.push_back({row, lines_after});
}

namespace {

// Cuts lines without quotes into fields, as the field-by-field reading would cut them.
class PlainLines {
  public:
    PlainLines(char16_t field_separator, const std::u16string& row_separator, char16_t quote,
               std::size_t columns)
        : field_separator_(field_separator),
          row_separator_(row_separator),
          quote_(quote),
          columns_(columns),
          marks_(row_separator.front(), quote, field_separator) {}

    // Calls field(first, last) for each of the first `columns` fields of the line that begins at
    // `start` (fields past the last column are dropped, and not even kept meanwhile). Returns
    // where the line ends, at its row separator or at `end`; nullptr at a quote, when the fields
    // handed out make no row.
    template <typename Field>
    const char16_t* Cut(const char16_t* const start, const char16_t* const end,
                        Field&& field) const {
        std::size_t columns_left = columns_;
        const char16_t* field_start = start;
        const char16_t* line_end = start;
        for (;; ++line_end) {
            line_end = marks_.FindIn(line_end, end);
            if (line_end == end) break;
            if (*line_end == row_separator_.front() && RowSeparatorAt(line_end, end)) break;
            if (*line_end == quote_) return nullptr;
            if (*line_end == field_separator_ && columns_left != 0) {
                --columns_left;
                field(field_start, line_end);
                field_start = line_end + 1;
            }
        }
        if (columns_left != 0) field(field_start, line_end);
        return line_end;
    }
    // Where the line after the one that ends at `line_end` begins: `end` when no row follows, as
    // a row separator that ends the text begins no row.
    const char16_t* NextLine(const char16_t* line_end, const char16_t* end) const {
        return line_end == end ? end : line_end + row_separator_.size();
    }
    // Whether the row separator begins at `at`, whose character is its first.
    bool RowSeparatorAt(const char16_t* at, const char16_t* end) const {
        for (std::size_t i = 1; i < row_separator_.size(); ++i)
            if (end - at <= static_cast<std::ptrdiff_t>(i) || at[i] != row_separator_[i])
                return false;
        return true;
    }
    // Whether two row separators can never overlap in a text (no proper beginning of the
    // separator is also its end), so that every place where one stands ends a row.
    bool RowSeparatorsApart() const {
        const std::u16string_view separator = row_separator_;
        for (std::size_t length = 1; length < separator.size(); ++length)
            if (separator.substr(0, length) == separator.substr(separator.size() - length))
                return false;
        return true;
    }
    const std::u16string& RowSeparator() const { return row_separator_; }

  private:
    const char16_t field_separator_;
    const std::u16string& row_separator_;
    const char16_t quote_;
    const std::size_t columns_;
    const AnyOfThree marks_;  // where a row without quotes ends or is cut into fields
};

}  // namespace

// Reads a stretch of rows without quotes in pieces, each cut at a row separator and read by a
// task of its own: one pass counts each piece's rows, cells and characters, so that the next
// can put every piece's rows and cells where they belong in the table. Its characters are
// moved back to where its own text begins, the one place no other piece touches, and then to
// their places, piece after piece.
class PlainRowPieces {
  public:
    PlainRowPieces(Table& table, const PlainLines& lines, const PieceReading& how)
        : table_(table), lines_(lines), how_(how) {}

    // Reads every row of [from, end), text of the table's own arena that holds no quote, as rows
    // `row` on, the first of them beginning on line `line`. The reader fills rows in order, so
    // the table's rows end before `row`, or at it when that row has no cells yet. False, having
    // changed nothing, when the stretch is not worth cutting or the table could not hold it.
    bool Read(const char16_t* from, const char16_t* end, std::int32_t row, std::int32_t line) {
        const auto length = static_cast<std::size_t>(end - from);
        const std::size_t count = std::min(
            how_.most_pieces, length / std::max<std::size_t>(how_.least_piece_characters, 1));
        if (count < 2 || !how_.run_tasks || !lines_.RowSeparatorsApart()) return false;
        std::vector<Piece> pieces = Cut(from, end, count);
        how_.run_tasks(pieces.size(), [&](std::size_t i) { CountRows(pieces[i]); });
        const std::size_t first_row = static_cast<std::size_t>(row - table_.row_lower_);
        std::size_t rows = 0, cells = table_.cells_.size(), characters = table_.arena_.size();
        for (Piece& piece : pieces) {
            piece.first_row = first_row + rows;
            piece.first_cell = cells;
            piece.first_character = characters;
            rows += piece.rows;
            cells += piece.cells;
            characters += piece.characters;
        }
        if (cells > Table::kLargestArena || characters > Table::kLargestArena ||
            rows > static_cast<std::size_t>(INT32_MAX - row))
            return false;
        table_.rows_.reserve(first_row + rows);
        table_.cells_.reserve(cells);
        table_.rows_.resize(first_row + rows);
        table_.cells_.resize(cells);
        how_.run_tasks(pieces.size(), [&](std::size_t i) { StoreRows(pieces[i]); });
        char16_t* const text = table_.arena_.data();
        for (const Piece& piece : pieces)
            if (const std::size_t staged = Offset(piece.begin); staged != piece.first_character)
                std::memmove(text + piece.first_character, text + staged,
                             piece.characters * sizeof(char16_t));
        table_.arena_.AppendWritten(characters - table_.arena_.size());
        table_.row_upper_ = row + static_cast<std::int32_t>(rows) - 1;
        table_.SetSourceLine(row, line);  // every later row of the stretch is a line further
        return true;
    }

  private:
    struct Piece {
        const char16_t* begin;
        const char16_t* end;
        std::size_t rows = 0, cells = 0, characters = 0;
        std::size_t first_row = 0, first_cell = 0, first_character = 0;  // where they go
    };

    // `count` pieces of about the same length, each ending just after a row separator (the last
    // at `end`); since separators cannot overlap, each is one that the rows end at.
    std::vector<Piece> Cut(const char16_t* from, const char16_t* end, std::size_t count) const {
        const std::u16string& separator = lines_.RowSeparator();
        const std::u16string_view text(from, static_cast<std::size_t>(end - from));
        std::vector<Piece> pieces;
        const char16_t* begin = from;
        for (std::size_t i = 1; i < count && begin != end; ++i) {
            const std::size_t at = text.find(
                separator,
                std::max(text.size() / count * i, static_cast<std::size_t>(begin - from)));
            if (at == std::u16string_view::npos) break;
            const char16_t* const cut = from + at + separator.size();
            pieces.push_back({begin, cut});
            begin = cut;
        }
        if (begin != end) pieces.push_back({begin, end});
        return pieces;
    }

    // Calls row() after each row of the piece.
    template <typename Field, typename Row>
    void ReadRows(const Piece& piece, Field&& field, Row&& row) const {
        for (const char16_t* line = piece.begin; line != piece.end;) {
            const char16_t* const line_end = lines_.Cut(line, piece.end, field);
            row();
            line = lines_.NextLine(line_end, piece.end);
        }
    }

    // Counted in locals: the pieces lie side by side, and counting in them would have the
    // threads fight over their cache lines.
    void CountRows(Piece& piece) const {
        std::size_t rows = 0, cells = 0, characters = 0;
        ReadRows(
            piece,
            [&](const char16_t* first, const char16_t* last) {
                ++cells;
                characters += static_cast<std::size_t>(last - first);
            },
            [&rows] { ++rows; });
        piece.rows = rows;
        piece.cells = cells;
        piece.characters = characters;
    }

    void StoreRows(const Piece& piece) const {
        char16_t* staged = table_.arena_.data() + Offset(piece.begin);
        auto character = static_cast<std::uint32_t>(piece.first_character);
        std::size_t cell = piece.first_cell, row_cells = cell;
        Table::RowCells* row = table_.rows_.data() + piece.first_row;
        std::uint32_t* const cells = table_.cells_.data();
        ReadRows(
            piece,
            [&](const char16_t* first, const char16_t* last) {
                const auto length = static_cast<std::size_t>(last - first);
                MoveCharacters({first, length}, staged);
                staged += length;
                cells[cell++] = character;
                character += static_cast<std::uint32_t>(length);
            },
            [&] {
                *row++ = {static_cast<std::uint32_t>(row_cells),
                          static_cast<std::uint32_t>(cell - row_cells)};
                row_cells = cell;
            });
    }

    std::size_t Offset(const char16_t* at) const {
        return static_cast<std::size_t>(at - table_.arena_.data());
    }

    Table& table_;
    const PlainLines& lines_;
    const PieceReading& how_;
};

namespace {

// Positions count from 1, as in the file format's description; 0 means "not found".
class TableReader {
  public:
    // With `pieces`, `text` is the table's own arena, and a long enough stretch of rows after its
    // last quote may be read in pieces.
    TableReader(std::u16string_view text, Table& table, const std::u16string& field_separator,
                const std::u16string& row_separator, char16_t quote,
                const PieceReading* pieces = nullptr)
        : text_(text),
          table_(table),
          field_separator_(field_separator.empty() ? u'\0' : field_separator.front()),
          row_separator_(row_separator),
          quote_(quote),
          pieces_(pieces) {}

    std::int32_t Read() {
        ProbeTable();
        while (read_position_ <= text_.size()) {
            if (!counting_pass_) {
                ReadRowsWithoutQuotes();
                if (read_position_ > text_.size()) break;
            }
            CutLine();
            table_.ResizeRowsKeeping(column_lower_, column_upper_, row_lower_, row_index_);
            table_.SetSourceLine(row_index_, line_number_);
            ReadFields();
            field_position_ = 1;
            ++row_index_;
            if (counting_pass_) RestartWithCountedColumns();
        }
        return table_.RowUpper();  // throws when the text was empty and the table had no shape
    }

  private:
    void ProbeTable() {
        if (table_.HasDimensions()) {
            column_lower_ = table_.ColumnLower();
            column_upper_ = table_.ColumnUpper();
            row_lower_ = table_.RowLower();
        } else {
            counting_pass_ = true;
        }
    }

    // The first row has been read only to count its fields: shape the table and read again.
    void RestartWithCountedColumns() {
        table_.Recreate(1, column_index_, 1, 1);
        row_index_ = 1;
        field_position_ = 1;
        read_position_ = 1;
        column_lower_ = 1;
        column_upper_ = column_index_;
        row_lower_ = 1;
        counting_pass_ = false;
        line_number_ = 0;
        ReserveForText();
    }

    // Stored texts are slices of the text, so it bounds what the table will hold; a row seldom
    // stores more than a few fields.
    void ReserveForText() {
        constexpr std::size_t kUsualFieldsPerRow = 4;
        // Every row separator begins with its first character: counting that bounds the rows.
        const std::size_t rows =
            CountOf(text_.data(), text_.data() + text_.size(), row_separator_.front()) + 1;
        const std::size_t columns = Extent(column_lower_, column_upper_);
        table_.Reserve(rows, rows * std::min(columns, kUsualFieldsPerRow), text_.size());
    }

    // The common row: no quote anywhere in its line, so every field is plain and the line is cut
    // at each field separator, as the field-by-field reading below would cut it. Reads such rows
    // one after another, each in one pass over its characters, and stops before any other row
    // (having read nothing of it) or at the end of the text.
    void ReadRowsWithoutQuotes() {
        const std::u16string_view text = text_;
        const char16_t* const end = text.data() + text.size();
        const PlainLines lines(field_separator_, row_separator_, quote_,
                               Extent(column_lower_, column_upper_));
        const char16_t* line_start = text.data() + (read_position_ - 1);
        if (pieces_ != nullptr && line_start >= AfterLastQuote() &&
            PlainRowPieces(table_, lines, *pieces_)
                .Read(line_start, end, row_index_, line_number_ + 1)) {
            const std::int32_t rows = table_.RowUpper() - row_index_ + 1;
            row_index_ += rows;
            line_number_ += rows;
            read_position_ = text.size() + 1;
            return;
        }
        // Kept in locals while the rows go by, and back in the members when they stop.
        std::int32_t row = row_index_, line = line_number_;
        const auto stop_before = [&](const char16_t* next_row) {
            row_index_ = row;
            line_number_ = line;
            read_position_ = static_cast<std::size_t>(next_row - text.data()) + 1;
        };
        for (;;) {
            fields_.clear();
            const char16_t* const line_end =
                lines.Cut(line_start, end, [this](const char16_t* first, const char16_t* last) {
                    fields_.emplace_back(first, static_cast<std::size_t>(last - first));
                });
            if (line_end == nullptr) {
                stop_before(line_start);
                return;
            }
            table_.AppendRow(row++, ++line, fields_);
            line_start = lines.NextLine(line_end, end);
            if (line_start == end) {
                stop_before(end);
                return;
            }
        }
    }

    // Where the text after its last quote begins, found once.
    const char16_t* AfterLastQuote() {
        if (after_last_quote_ == nullptr) {
            const char16_t* const end = text_.data() + text_.size();
            const char16_t* const last = LastOf(text_.data(), end, quote_);
            after_last_quote_ = last == end ? text_.data() : last + 1;
        }
        return after_last_quote_;
    }

    // Takes the next line off the text; returns whether a row separator ended it.
    bool CutLine() {
        ++line_number_;
        const std::size_t start = read_position_ - 1;
        const std::size_t end =
            start < text_.size() ? text_.find(row_separator_, start) : std::u16string::npos;
        if (end == std::u16string::npos) {
            line_ = start < text_.size() ? text_.substr(start) : std::u16string_view();
            read_position_ = text_.size() + 1;
            return false;
        }
        line_ = text_.substr(start, end - start);
        read_position_ = end + row_separator_.size() + 1;
        return true;
    }

    std::size_t FindInLine(char16_t c, std::size_t from) const {
        if (from > line_.size()) return 0;
        const std::size_t at = line_.find(c, from - 1);
        return at == std::u16string_view::npos ? 0 : at + 1;
    }
    // Characters from position `from` to `to`, empty when `to` < `from`.
    std::u16string_view Slice(std::size_t from, std::size_t to) const {
        if (to < from || from > line_.size()) return {};
        return line_.substr(from - 1, to - from + 1);
    }
    std::u16string_view RestOfLine(std::size_t from) const { return Slice(from, line_.size()); }
    bool CharacterIs(std::size_t position, char16_t c) const {
        return position >= 1 && position <= line_.size() && line_[position - 1] == c;
    }

    void ReadFields() {
        column_index_ = column_lower_ - 1;
        do {
            if (column_index_ == std::numeric_limits<std::int32_t>::max())
                throw std::length_error("a row has too many fields");
            ++column_index_;
            if (CharacterIs(field_position_, quote_))
                ReadQuotedField();
            else
                ReadPlainField();
            // The counting pass stores nothing: the table is made anew after it.
            if (column_index_ <= column_upper_ && !counting_pass_)
                table_.Store(column_index_, row_index_, field_value_);
            ++field_position_;
            value_.clear();
        } while (continuation_ != 0);
    }

    void ReadPlainField() {
        const std::size_t separator = FindInLine(field_separator_, field_position_);
        continuation_ = separator;
        if (separator != 0) {
            field_value_ = Slice(field_position_, separator - 1);
            field_position_ = separator;
        } else {
            field_value_ = RestOfLine(field_position_);
            field_position_ = line_.size();
        }
    }

    // The value is built in value_, since quotes are dropped from it and lines joined.
    void ReadQuotedField() {
        ReadQuotedValue();
        field_value_ = value_;
    }

    void ReadQuotedValue() {
        ++field_position_;
        for (;;) {
            const std::size_t closing = FindInLine(quote_, field_position_);
            continuation_ = closing;
            if (closing != 0) {
                value_.append(Slice(field_position_, closing - 1));
                field_position_ = closing + 1;
                if (field_position_ >= line_.size()) return;
                if (CharacterIs(field_position_, field_separator_)) return;
                if (CharacterIs(field_position_, quote_)) {
                    value_.push_back(quote_);
                    ++field_position_;
                }
                // Any other character after a quote: that quote is dropped, the field goes on.
                continue;
            }
            // No closing quote on this line: the field runs on across the row separator.
            value_.append(RestOfLine(field_position_));
            value_.append(row_separator_);
            const bool separator_found = CutLine();
            if (!separator_found && line_.find(field_separator_) == std::u16string_view::npos) {
                value_.append(line_);
                continuation_ = 0;
                return;
            }
            field_position_ = 1;
        }
    }

    const std::u16string_view text_;
    Table& table_;
    const char16_t field_separator_;
    const std::u16string& row_separator_;
    const char16_t quote_;

    bool counting_pass_ = false;
    std::int32_t column_lower_ = 1, column_upper_ = 1, row_lower_ = 1;
    std::int32_t row_index_ = 1, column_index_ = 0;
    std::size_t read_position_ = 1, field_position_ = 1, continuation_ = 0;
    std::int32_t line_number_ = 0;  // of the line last cut
    std::u16string_view line_;
    std::u16string value_;
    std::u16string_view field_value_;  // the field just read: a slice of the line, or value_
    std::vector<std::u16string_view> fields_;  // of the row being read without quotes
    const PieceReading* const pieces_;
    const char16_t* after_last_quote_ = nullptr;
};

}  // namespace

std::int32_t ParseTable(const std::u16string& text, Table& table,
                        const std::u16string& field_separator, const std::u16string& row_separator,
                        const std::u16string& quote) {
    if (row_separator.empty()) throw std::invalid_argument("empty row separator");
    TableReader reader(text, table, field_separator, row_separator,
                       quote.empty() ? u'\0' : quote.front());
    return reader.Read();
}

// Every cell's characters come from at or after the place where the cells so far end (separators
// and quotes are dropped, never added), so they can be moved back within the one buffer.
std::int32_t ParseTableInPlace(TextArena text, std::size_t length, Table& table,
                               const std::u16string& field_separator,
                               const std::u16string& row_separator, const std::u16string& quote,
                               const PieceReading& pieces) {
    if (row_separator.empty()) throw std::invalid_argument("empty row separator");
    table = Table();
    table.arena_ = std::move(text);
    table.arena_.Clear();
    TableReader reader(std::u16string_view(table.arena_.data(), length), table, field_separator,
                       row_separator, quote.empty() ? u'\0' : quote.front(), &pieces);
    const std::int32_t rows = reader.Read();
    table.arena_.ShrinkToFit();
    return rows;
}

}  // namespace Parts
