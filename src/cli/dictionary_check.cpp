#include "cli/dictionary_check.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "cli/one_line_text.h"
#include "engine/text_encoding.h"
#include "engine/word_characters.h"

namespace kivo::cli {

namespace {

constexpr std::int32_t kHeadwordColumn = 1;
constexpr std::int32_t kClassColumn = 3;
constexpr std::int32_t kEntryColumns = 3;
constexpr std::size_t kLongestQuotedText = 40;

// Characters that a terminal shows as nothing, or as a mere blank: a byte-order mark left in the
// middle of a file by joining two files, zero-width spaces and joiners, line and paragraph
// separators, the no-break space and the soft hyphen.
bool IsInvisible(char16_t c) {
    return c == u'\uFEFF' || (c >= u'\u200B' && c <= u'\u200F') || c == u'\u2028' ||
           c == u'\u2029' || c == u'\u2060' || c == u'\u00A0' || c == u'\u00AD';
}

std::string UnicodeEscape(char16_t c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
    return escaped;
}

void AppendEscapingControls(std::u16string_view text, std::string& quoted) {
    for (const char c : kivo::core::EncodeUtf8(text)) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            quoted += ControlEscape(c);
        else
            quoted.push_back(c);
    }
}

// A cell's text for a one-line message: in quotes, line ends, other control characters and
// invisible characters escaped, a long text cut short.
std::string Quoted(std::u16string_view text) {
    const bool cut = text.size() > kLongestQuotedText;
    text = text.substr(0, kivo::core::WholeCharactersLength(text, kLongestQuotedText));
    std::string quoted = "\"";
    for (std::size_t run = 0;;) {
        const auto invisible =
            std::find_if(text.begin() + static_cast<std::ptrdiff_t>(run), text.end(), IsInvisible);
        const auto at = static_cast<std::size_t>(invisible - text.begin());
        AppendEscapingControls(text.substr(run, at - run), quoted);
        if (invisible == text.end()) break;
        quoted += UnicodeEscape(*invisible);
        run = at + 1;
    }
    return quoted + (cut ? "...\"" : "\"");
}

// The line breaks in a field: its row separators (CR LF), which the table counts as lines too,
// and the line feeds and carriage returns that stand alone. In a file that also has CR LF the
// table keeps those as characters of their fields, and an editor starts a line at each.
struct LineBreaks {
    std::int32_t row_separators = 0;
    std::int32_t lone = 0;
    std::int32_t lone_line_feeds = 0;  // of the lone ones
};

// Of a field's characters, or of a file's bytes (no CP932 or UTF-8 sequence holds a CR or LF
// byte).
template <typename Char>
LineBreaks CountLineBreaks(std::basic_string_view<Char> text) {
    LineBreaks breaks;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++breaks.row_separators;
            ++at;
        } else if (text[at] == '\r' || text[at] == '\n') {
            ++breaks.lone;
            if (text[at] == '\n') ++breaks.lone_line_feeds;
        }
    }
    return breaks;
}

// The line on which the byte at `offset` stands, counting each CR LF, lone CR and lone LF before
// it as a line end, as an editor does.
std::int32_t LineOfByte(std::string_view bytes, std::size_t offset) {
    const LineBreaks before = CountLineBreaks(bytes.substr(0, offset));
    return 1 + before.row_separators + before.lone;
}

// How much of a text reads as UTF-8: the characters of more than one byte in its well-formed
// stretches, the bytes between those stretches, and where the first such byte is.
struct Utf8Survey {
    std::size_t multibyte_characters = 0;
    std::size_t stray_bytes = 0;
    std::size_t first_stray = 0;
};

Utf8Survey SurveyUtf8(std::string_view bytes) {
    Utf8Survey survey;
    for (std::size_t at = 0;;) {
        const std::size_t valid = kivo::core::Utf8PrefixLength(bytes.substr(at));
        // Each character of more than one byte has one lead byte, 0xC2 or above.
        survey.multibyte_characters += static_cast<std::size_t>(
            std::count_if(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + valid),
                          [](char c) { return static_cast<unsigned char>(c) >= 0xC2; }));
        at += valid;
        if (at == bytes.size()) return survey;
        if (survey.stray_bytes++ == 0) survey.first_stray = at;
        ++at;
    }
}

std::string HexByte(char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return hex;
}

class Checker {
  public:
    Checker(const kivo::core::Dictionary& dictionary, std::string_view file_bytes)
        : dictionary_(dictionary), table_(dictionary.Table()), file_bytes_(file_bytes) {}

    // Reports the findings in line order as the rows are checked, so that a large dictionary with
    // a finding on every row needs no memory for them. The findings about the whole file come
    // first and wait for their lines; within one line they come before the rows' own.
    void Run(const WarningReport& report) {
        if (!table_.HasDimensions()) return;
        utf8_stops_ = WarnWhereUtf8Stops();
        SurveyRows();
        const std::int32_t columns = table_.ColumnUpper() - table_.ColumnLower() + 1;
        if (columns < kEntryColumns)
            Warn(1, "the header has " + std::to_string(columns) +
                        (columns == 1 ? " field" : " fields") +
                        ", so every row is cut to that many: entries need three (headword, "
                        "rendering, class)");
        // In UTF-16 no CR LF is a pair of bytes: the NUL finding alone names the cause.
        if (!WarnOfTheFirstNul() && HeaderOnly()) WarnOfLineEndsInTheHeader();
        std::vector<DictionaryWarning> about_the_file = TakeWarningsInLineOrder();
        auto next_about_the_file = about_the_file.begin();
        const auto report_about_the_file_up_to = [&](std::int32_t line) {
            for (; next_about_the_file != about_the_file.end() && next_about_the_file->line <= line;
                 ++next_about_the_file)
                report(*next_about_the_file);
        };
        for (std::int32_t row = table_.RowLower(); row <= table_.RowUpper(); ++row) {
            CheckFields(row);
            if (row > table_.RowLower()) CheckEntry(row, columns >= kEntryColumns);
            for (const DictionaryWarning& warning : TakeWarningsInLineOrder()) {
                report_about_the_file_up_to(warning.line);
                report(warning);
            }
        }
        report_about_the_file_up_to(std::numeric_limits<std::int32_t>::max());
    }

  private:
    // In one pass over the cells: the line on which each row begins as an editor numbers them
    // (the table's own count, which goes by CR LF, plus the lone line breaks in the fields of the
    // rows before), and the first row that holds a NUL character.
    void SurveyRows() {
        std::int32_t lone_breaks = 0;
        for (std::int32_t row = table_.RowLower(); row <= table_.RowUpper(); ++row) {
            first_line_.push_back(table_.SourceLine(row) + lone_breaks);
            ForEachStoredCell(row, [&](std::int32_t, std::u16string_view text) {
                lone_breaks += CountLineBreaks(text).lone;
                if (!first_nul_row_ && text.find(u'\0') != std::u16string_view::npos)
                    first_nul_row_ = row;
            });
        }
    }
    std::int32_t LineOf(std::int32_t row) const {
        return first_line_[static_cast<std::size_t>(row - table_.RowLower())];
    }
    // Hands `visit` the column and text of each cell that the row stored with a value: only
    // those, so that a wide header costs nothing on short rows.
    template <typename Visit>
    void ForEachStoredCell(std::int32_t row, Visit visit) const {
        const std::size_t stored = table_.StoredCells(row);
        for (std::size_t index = 0; index < stored; ++index) {
            const std::int32_t column = table_.ColumnLower() + static_cast<std::int32_t>(index);
            if (const kivo::core::CellView cell = table_.Find(column, row)) visit(column, *cell);
        }
    }

    // No text editor writes a NUL byte into a text, but in a UTF-16 file of Latin text every
    // second byte is one. Saved so (as "Unicode"), a dictionary draws many other findings, and
    // this one names their cause. True when there is one.
    bool WarnOfTheFirstNul() {
        if (!first_nul_row_) return false;
        Warn(LineOf(*first_nul_row_),
             "the file holds NUL bytes from this row on: is it UTF-16? Save it as UTF-8 or "
             "Shift-JIS");
        return true;
    }

    bool HeaderOnly() const { return table_.RowUpper() == table_.RowLower(); }

    // One byte that is not UTF-8 in a file written in UTF-8 makes the whole file read as CP932:
    // its UTF-8 text turns into other characters, and where those are not CP932 either, into
    // U+FFFD. This finding names the first such byte, and the U+FFFD that follow from it are not
    // named again. In a CP932 file a pair of bytes reads as a UTF-8 character only by chance
    // (two half-width katakana may), far less often than a byte fails to: a file counts as
    // UTF-8 when it has more than twice as many UTF-8 characters as stray bytes.
    bool WarnWhereUtf8Stops() {
        if (dictionary_.FileEncoding() != kivo::core::TextEncoding::kCp932) return false;
        const std::size_t start = file_bytes_.starts_with(kivo::core::kUtf8ByteOrderMark)
                                      ? kivo::core::kUtf8ByteOrderMark.size()
                                      : 0;
        const Utf8Survey survey = SurveyUtf8(file_bytes_.substr(start));
        if (survey.stray_bytes == 0 || survey.multibyte_characters <= 2 * survey.stray_bytes)
            return false;
        const std::size_t first_stray = start + survey.first_stray;
        const std::size_t more = survey.stray_bytes - 1;
        Warn(LineOfByte(file_bytes_, first_stray),
             "byte " + HexByte(file_bytes_[first_stray]) +
                 (more == 0 ? std::string(" is")
                            : " and " + std::to_string(more) +
                                  (more == 1 ? " byte after it are" : " bytes after it are")) +
                 " not UTF-8, but the rest of the file is, so the whole file is read as Shift-JIS "
                 "(CP932): save it all as UTF-8");
        return true;
    }

    // Only CR LF ends a row, and LF alone is read as CR LF only in a file without any CR. So a
    // file whose lines end in CR alone, or in LF alone with a CR anywhere, reads as a header
    // without rows, with those line ends inside its fields: one finding says so for all of them.
    void WarnOfLineEndsInTheHeader() {
        LineBreaks header;
        ForEachStoredCell(table_.RowLower(), [&header](std::int32_t, std::u16string_view text) {
            const LineBreaks breaks = CountLineBreaks(text);
            header.lone += breaks.lone;
            header.lone_line_feeds += breaks.lone_line_feeds;
        });
        if (header.lone_line_feeds > 0)
            Warn(1,
                 "the lines end in LF alone, but the file also has a CR, so only CR LF ends a "
                 "row and the whole file is one row: save it with one kind of line end");
        else if (header.lone > 0)
            Warn(1,
                 "the lines end in CR alone, so the whole file is one row: save it with CR LF "
                 "or LF line ends");
    }

    void Warn(std::int32_t line, std::string message) {
        warnings_.push_back({line, std::move(message)});
    }
    // The findings so far, each line's in the order they were found.
    std::vector<DictionaryWarning> TakeWarningsInLineOrder() {
        std::stable_sort(warnings_.begin(), warnings_.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        return std::exchange(warnings_, {});
    }

    // Each field begins on the line where the one before it ended.
    void CheckFields(std::int32_t row) {
        std::int32_t line = LineOf(row);
        ForEachStoredCell(row, [&](std::int32_t column, std::u16string_view text) {
            const std::string field = "field " + std::to_string(column);
            if (dictionary_.FileEncoding() == kivo::core::TextEncoding::kCp932 && !utf8_stops_ &&
                text.find(kivo::core::kReplacementCharacter) != std::u16string_view::npos)
                Warn(line, field +
                               " holds characters that could not be decoded (U+FFFD): the "
                               "file is neither valid UTF-8 nor valid CP932 there");
            const LineBreaks breaks = CountLineBreaks(text);
            if (breaks.lone > 0 && !HeaderOnly())
                Warn(line, field +
                               " holds a line end that is not CR LF, which does not end the "
                               "row: save the file with one kind of line end");
            const std::int32_t line_ends = breaks.row_separators;
            if (line_ends > 0)
                Warn(line, field + " runs over " +
                               (line_ends == 1 ? "a line end"
                                               : std::to_string(line_ends) + " line ends") +
                               ", to line " + std::to_string(line + line_ends + breaks.lone) +
                               ": is a quote left open?");
            line += line_ends + breaks.lone;
        });
    }

    void CheckEntry(std::int32_t row, bool has_class_column) {
        const std::int32_t line = LineOf(row);
        const std::u16string_view headword = table_.Find(kHeadwordColumn, row).value_or(u"");
        if (headword.empty()) return Warn(line, "empty headword: the row is never looked up");
        if (!kivo::core::IsWordCharacter(headword.front()))
            return Warn(line, "headword " + Quoted(headword) +
                                  " does not begin with a letter or digit: the row is never "
                                  "looked up");
        if (has_class_column && !dictionary_.WordClass(row)) {
            const kivo::core::CellView word_class = table_.Find(kClassColumn, row);
            Warn(line, (word_class ? "class " + Quoted(*word_class) + " is not 1 to 4"
                                   : std::string("no class")) +
                           ": the word " + Quoted(headword) + " is always dropped");
        }
        CheckSelected(row, line, headword);
    }

    // The word is used when it selects its row followed by a blank, or by nothing more (at the
    // end of the text, or before a character that no headword goes on with, such as most
    // punctuation).
    void CheckSelected(std::int32_t row, std::int32_t line, std::u16string_view headword) {
        const std::u16string word(headword);
        if (dictionary_.FindRow(word) == row) return;
        const std::int32_t selected = dictionary_.FindRow(word + u" ");
        if (selected == row) return;
        std::string instead = "no row";
        if (selected > 0)
            instead = "line " + std::to_string(LineOf(selected)) + " (" +
                      Quoted(table_.Find(kHeadwordColumn, selected).value_or(u"")) + ")";
        Warn(line, "the entry " + Quoted(headword) + " is never used: that word selects " +
                       instead + " instead");
    }

    const kivo::core::Dictionary& dictionary_;
    const kivo::core::Table& table_;
    const std::string_view file_bytes_;
    bool utf8_stops_ = false;
    std::vector<std::int32_t> first_line_;  // per row, from the lower row bound
    std::optional<std::int32_t> first_nul_row_;
    std::vector<DictionaryWarning> warnings_;
};

}  // namespace

void CheckDictionary(const kivo::core::Dictionary& dictionary, std::string_view file_bytes,
                     const WarningReport& report) {
    Checker(dictionary, file_bytes).Run(report);
}

std::vector<DictionaryWarning> CheckDictionary(const kivo::core::Dictionary& dictionary,
                                               std::string_view file_bytes) {
    std::vector<DictionaryWarning> warnings;
    CheckDictionary(dictionary, file_bytes,
                    [&warnings](const DictionaryWarning& warning) { warnings.push_back(warning); });
    return warnings;
}

std::string FormatWarning(std::string_view path, const DictionaryWarning& warning) {
    return OnOneLine(path) + ":" + std::to_string(warning.line) + ": warning: " + warning.message +
           "\n";
}

}  // namespace kivo::cli
