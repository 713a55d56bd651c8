/*
 * Turns a dictionary file into the table, the word classes and the headword index that lookups
 * use. Load reads and decodes the bytes, LoadText parses the text, and IndexTable derives the rest
 * from the finished table. Both loads empty the dictionary first, and a failure in either leaves
 * it empty.
 */
#include "engine/dictionary.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "engine/regular_file.h"
#include "engine/text_encoding.h"

namespace kivo::core {

namespace {

constexpr bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<std::int32_t> ParseWordClass(CellView cell) {
    if (!cell) return std::nullopt;
    std::u16string_view text = *cell;
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    for (const char16_t c : text) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        // "03" gives 0, then 3; "12" gives 1, then 12 and is refused, so no run of digits can
        // overflow.
        value = value * 10 + (c - u'0');
        // Leading zeros keep the value small; anything that grows past 4 is out of range.
        if (value > kWordClasses) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return value;
}

// Editors on Linux save lines ended by LF alone: a file without any CR is read as if each LF
// were CR LF.
LoneLineEnds LoneLineEndsOf(std::string_view bytes) {
    // A single CR anywhere keeps every lone LF of the file as it is.
    return bytes.find('\r') != std::string_view::npos ? LoneLineEnds::kKeep : LoneLineEnds::kAsCrLf;
}

std::optional<IoFailure> ReadFile(const std::string& path, MissingFile missing,
                                  std::string& bytes) {
    const RegularFile file = RegularFile::OpenForReading(path, missing);
    if (!file.IsOpen()) return file.Failure();
    return file.ReadAll(bytes);
}

}  // namespace

// The index keeps the table's address and pointers to its headwords, so the two must be reset
// together.
void Dictionary::Clear() {
    table_ = Table();
    file_encoding_ = TextEncoding::kUtf8;
    word_class_ = {};
    index_ = HeadwordIndex();
}

void Dictionary::IndexTable() {
    const std::int32_t last_row = table_.RowUpper();
    // One element per row number, so a row is its own subscript; 0 and the header row 1 stay
    // without a class.
    word_class_.assign(static_cast<std::size_t>(std::max(last_row, 0)) + 1, 0);
    for (std::int32_t row = 2; row <= last_row; ++row)
        word_class_[static_cast<std::size_t>(row)] =
            static_cast<std::uint8_t>(ParseWordClass(table_.Find(3, row)).value_or(0));
    index_ = HeadwordIndex(table_);
}

void Dictionary::LoadText(std::u16string text) {
    Clear();  // nothing of an earlier table survives a load that fails
    try {
        ParseTable(std::move(text), table_, u",", u"\r\n", u"\"");
        IndexTable();
    } catch (...) {
        // The table may already be filled when indexing runs out of memory.
        Clear();
        throw;
    }
}

std::optional<IoFailure> Dictionary::Load(const std::string& path, MissingFile missing,
                                          std::string* file_bytes) {
    Clear();
    const auto failed = [&path](int error, std::string_view cause) {
        return IoFailure{"read", path, error, cause};
    };
    try {
        std::string bytes;
        if (std::optional<IoFailure> failure = ReadFile(path, missing, bytes)) return failure;
        const RecognisedText recognised = RecogniseEncoding(bytes);
        std::u16string text = Decode(recognised.bytes, recognised.encoding, LoneLineEndsOf(bytes));
        // The bytes are freed before the table is read, unless the caller keeps them.
        if (file_bytes != nullptr)
            *file_bytes = std::move(bytes);
        else
            std::string().swap(bytes);
        // A file of only a byte-order mark ends here too; file_bytes is already set by then.
        if (text.empty()) return failed(0, "the file is empty");
        LoadText(std::move(text));
        // Set after LoadText, whose Clear puts it back to UTF-8.
        file_encoding_ = recognised.encoding;
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        // LoadFailureMessage picks its out-of-memory text by ENOMEM; other errors get the general
        // one.
        return failed(ENOMEM, "out of memory");
    } catch (const std::length_error&) {
        return failed(EFBIG, "the file is too large");
    }
}

std::u16string Dictionary::Version() const {
    // A copy, so it outlasts the next load.
    return std::u16string(table_.Find(1, 1).value_or(std::u16string_view()));
}

}  // namespace kivo::core
