// The dictionary: its table, the word class of every entry row and the headword index, built and
// owned together.
#pragma once

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/headword_index.h"
#include "engine/io_failure.h"
#include "engine/regular_file.h"
#include "engine/text_encoding.h"
#include "table/delimited_table.h"

namespace kivo::core {

inline constexpr std::int32_t kWordClasses = 4;

inline constexpr std::u16string_view kDictionaryErrorTitle = u"エラー";
inline constexpr std::u16string_view kDictionaryErrorMessage =
    u"有効な翻訳辞書データが見つかりません．";
inline constexpr std::u16string_view kDictionaryOutOfMemoryMessage =
    u"辞書を読み込むメモリが足りません．";

// What the error box says of a failed load: that memory ran out (ENOMEM), or that the file holds
// no usable dictionary.
constexpr std::u16string_view LoadFailureMessage(const IoFailure& failure) {
    return failure.error == ENOMEM ? kDictionaryOutOfMemoryMessage : kDictionaryErrorMessage;
}

// Row 1 is the header, rows 2.. the entries (headword, rendering, class). Nothing outside can
// change the table, so the index and the word classes always describe it. Row indexes count
// from 1 as in the table.
class Dictionary {
  public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // Reads a dictionary file: UTF-8 when all of it is valid UTF-8 (a byte-order mark dropped),
    // otherwise CP932 (see RecogniseEncoding); a file without any CR has each LF read as CR LF. On
    // failure the dictionary is left empty. With `file_bytes`, the file's bytes as read are kept
    // there.
    std::optional<IoFailure> Load(const std::string& path, MissingFile missing,
                                  std::string* file_bytes = nullptr);
    // Replaces the dictionary by the table read from `text`, which the table keeps for its cells;
    // throws on an empty text (or when memory runs out), leaving the dictionary empty.
    void LoadText(std::u16string text);

    const kivo::core::Table& Table() const { return table_; }
    // What Load read the file as; UTF-8 for a text given to LoadText.
    TextEncoding FileEncoding() const { return file_encoding_; }
    // Cell (1,1); only meaningful after a successful load.
    std::u16string Version() const;
    // Column 3 of an entry row without surrounding blanks, decimal digits only, 1 to 4; anything
    // else (no value, not such a number, out of range) gives no class.
    std::optional<std::int32_t> WordClass(std::int32_t row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= word_class_.size()) return std::nullopt;
        const std::int32_t word_class = word_class_[static_cast<std::size_t>(row)];
        if (word_class == 0) return std::nullopt;
        return word_class;
    }
    // Column 2 of an entry row, the rendering; the empty text when the cell has no value.
    std::u16string_view Rendering(std::int32_t row) const {
        return table_.Find(2, row).value_or(std::u16string_view());
    }
    // The row that the scan chooses for a text that begins with a word character; 0 for none.
    std::int32_t FindRow(std::u16string_view text) const { return index_.FindRow(text); }
    const HeadwordIndex& Index() const { return index_; }

  private:
    void Clear();
    void IndexTable();

    kivo::core::Table table_;
    TextEncoding file_encoding_ = TextEncoding::kUtf8;
    std::vector<std::uint8_t> word_class_;  // per row; 0 for none
    HeadwordIndex index_;
};

}  // namespace kivo::core
