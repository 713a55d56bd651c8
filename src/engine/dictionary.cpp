#include "engine/dictionary.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/headword_index.h"
#include "engine/regular_file.h"
#include "engine/text_encoding.h"

namespace neu {

std::int32_t StopFlag = 0;
std::array<std::array<std::int32_t, kQueueCapacity + 1>, kWordClasses + 1> WordQueue{};
std::array<std::int32_t, kWordClasses + 1> QueueLen{};
Parts::Table DicTable;
detail::EntryRows detail::entry_rows;

namespace {

HeadwordIndex dictionary_index;

// Reads a whole regular file; anything else is refused rather than read.
bool ReadWholeFile(const std::string& path, MissingFile missing, std::string& bytes) {
    const RegularFile file = RegularFile::OpenForReading(path, missing);
    bytes.clear();
    return file.IsOpen() && AppendAllBytes(file.Descriptor(), bytes);
}

std::u16string ErrorPrompt(const std::u16string& file_name) {
    return file_name + u"\r\n" + std::u16string(kDictionaryErrorMessage);
}

constexpr bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::optional<std::int32_t> ParseWordClass(const Parts::Cell* cell) {
    if (!cell || !*cell) return std::nullopt;
    std::u16string_view text = **cell;
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    for (const char16_t c : text) {
        if (!IsDecimalDigit(c)) return std::nullopt;
        value = value * 10 + (c - u'0');
        // Leading zeros keep the value small; anything that grows past 4 is out of range.
        if (value > kWordClasses) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return value;
}

// Rebuilds the headword index and the per-row entry data for the current DicTable.
void IndexDictionary() {
    dictionary_index = HeadwordIndex(DicTable);
    auto& [word_class_of_row, rendering_of_row] = detail::entry_rows;
    word_class_of_row.clear();
    rendering_of_row.clear();
    if (!DicTable.HasDimensions()) return;
    const auto rows = static_cast<std::size_t>(std::max(DicTable.RowUpper(), 0)) + 1;
    word_class_of_row.resize(rows, 0);
    rendering_of_row.resize(rows);
    for (std::int32_t row = 2; row <= DicTable.RowUpper(); ++row) {
        const auto at = static_cast<std::size_t>(row);
        word_class_of_row[at] =
            static_cast<std::int8_t>(ParseWordClass(DicTable.Find(3, row)).value_or(0));
        const Parts::Cell* rendering = DicTable.Find(2, row);
        if (rendering && *rendering) rendering_of_row[at] = **rendering;
    }
}

}  // namespace

const HeadwordIndex& DictionaryIndex() { return dictionary_index; }

void LoadDictionaryText(const std::u16string& text) {
    DicTable = Parts::Table();
    IndexDictionary();  // nothing of an earlier table survives a load that fails
    Parts::ParseTable(text, DicTable, u",", u"\r\n", u"\"");
    IndexDictionary();
}

std::int32_t LoadDictionary(const std::u16string& file_name, const ErrorBoxHook& show_error,
                            MissingFile missing) {
    try {
        std::string bytes;
        if (!ReadWholeFile(EncodeUtf8(file_name), missing, bytes))
            throw std::runtime_error("dictionary file cannot be read");
        LoadDictionaryText(DecodeCp932(bytes));
        return -1;
    } catch (const std::exception&) {
        if (show_error) show_error(ErrorPrompt(file_name), std::u16string(kDictionaryErrorTitle));
        return 0;
    }
}

std::u16string DictionaryVersion() {
    const Parts::Cell* version = DicTable.Find(1, 1);
    return version && *version ? **version : std::u16string();
}

}  // namespace neu
