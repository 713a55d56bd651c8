// The dictionary table and the rest of the engine's process-wide state, and the dictionary load.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/regular_file.h"
#include "table/delimited_table.h"

namespace neu {

inline constexpr std::int32_t kWordClasses = 4;
inline constexpr std::int32_t kQueueCapacity = 100;

// Run state shared with the front end: 0 while a run goes on, 1 cancel, 2 the window is closing.
extern std::int32_t StopFlag;
// Per-class queues of dictionary row indexes, [class 1..4][position 0..100]; index 0 is unused.
extern std::array<std::array<std::int32_t, kQueueCapacity + 1>, kWordClasses + 1> WordQueue;
extern std::array<std::int32_t, kWordClasses + 1> QueueLen;
// The loaded dictionary: row 1 the header, rows 2.. the entries (headword, rendering, class).
extern Parts::Table DicTable;

inline constexpr std::u16string_view kDictionaryErrorTitle = u"エラー";
inline constexpr std::u16string_view kDictionaryErrorMessage =
    u"有効な翻訳辞書データが見つかりません．";

// Shows the load's modal error box: prompt and title. The front end decides how.
using ErrorBoxHook = std::function<void(const std::u16string& prompt, const std::u16string& title)>;

// Reads the named CP932 file into DicTable and indexes it. Returns -1 on success; otherwise shows
// the error box through `show_error` and returns 0.
std::int32_t LoadDictionary(const std::u16string& file_name, const ErrorBoxHook& show_error,
                            MissingFile missing = MissingFile::kCreateEmpty);

// Replaces DicTable by the table read from `text` and indexes it (throws on an empty text).
void LoadDictionaryText(const std::u16string& text);

// Cell (1,1) of DicTable; only meaningful after a successful load.
std::u16string DictionaryVersion();

namespace detail {
// Word class (0 for none) and rendering per row, read once per load: the scan asks for them on
// every match. The renderings point into DicTable, which is not changed until the next load.
struct EntryRows {
    std::vector<std::int8_t> word_class;
    std::vector<std::u16string_view> rendering;
};
extern EntryRows entry_rows;
}  // namespace detail

// The word class of an entry row: column 3 without surrounding blanks, decimal digits only,
// 1 to 4. Anything else (no value, not such a number, out of range) gives no class.
inline std::optional<std::int32_t> WordClassOf(std::int32_t row) {
    const auto& classes = detail::entry_rows.word_class;
    if (row < 0 || static_cast<std::size_t>(row) >= classes.size()) return std::nullopt;
    const std::int32_t word_class = classes[static_cast<std::size_t>(row)];
    if (word_class == 0) return std::nullopt;
    return word_class;
}

// Column 2 of an entry row, the rendering; the empty text when the cell has no value.
inline std::u16string_view RenderingOf(std::int32_t row) {
    const auto& renderings = detail::entry_rows.rendering;
    if (row < 0 || static_cast<std::size_t>(row) >= renderings.size()) return {};
    return renderings[static_cast<std::size_t>(row)];
}

}  // namespace neu
