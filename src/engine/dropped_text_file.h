// Reading a text file that was dropped on the window: its first lines, up to a cut-off, as UTF-16
// with CR LF between the lines. Only what the cut-off needs is read, so the size of the file does
// not matter.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/io_failure.h"

namespace kivo::core {

// Reading stops before the first line that would begin with more than this many characters
// (UTF-16 code units, separators included) collected.
inline constexpr std::size_t kDroppedTextCutOff = 32000;
// A longer line is cut here, so that a file without line ends cannot exhaust the memory.
inline constexpr std::size_t kDroppedLineLimit = 1'000'000;
// The bytes of a line that are read, enough for more than kDroppedLineLimit characters in either
// encoding: UTF-8 spends at most three bytes on a UTF-16 code unit and CP932 two; the slack covers
// a UTF-8 sequence that the limit cuts in two, which is then dropped. A line that ends within the
// limit is not cut, and a sequence that it ends in cut short is the file's own: not UTF-8.
inline constexpr std::size_t kDroppedLineByteLimit = 3 * kDroppedLineLimit + 4;

struct DroppedText {
    // The lines read, joined with CR LF; empty lines before the first line with text vanish.
    std::u16string text;
    // At least one line was read before reading ended, successfully or not.
    bool any_line_read = false;
    // The path is not a regular file, could not be opened, or a read failed: `text` is not usable.
    std::optional<IoFailure> failure;
};

// `path` is the file's name as the file system spells it (8-bit). Lines end at CR LF, LF or CR.
// The lines read decide the encoding: UTF-8 when they are valid UTF-8 (a leading byte-order mark
// dropped), otherwise CP932 with U+FFFD for bytes that are not CP932. A folder, a device or a
// named pipe is refused without waiting for it. Never throws.
DroppedText ReadDroppedTextFile(const std::string& path);

}  // namespace kivo::core
