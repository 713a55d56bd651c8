// The texts that close a translation run, shared by the window and the command-line tool.
#pragma once

#include <cstdint>
#include <string>

#include "engine/text_sink.h"

namespace neu {

inline constexpr std::int32_t kResultDone = 0;
inline constexpr std::int32_t kResultNothingTranslated = -1;
inline constexpr std::int32_t kResultCancelled = -2;

inline constexpr std::u16string_view kCancelledMessage = u"!!!翻訳処理はキャンセルされました．!!!";
inline constexpr std::u16string_view kNothingTranslatedMessage =
    u"***入力された文章は翻訳出来ませんでした．***";

// Writes the closing message for a run's result into the output box: after the sentences for a
// cancel, alone after an empty line when nothing was translated, nothing for a normal end.
void WriteClosingMessage(std::int32_t result, TextSink& OutBox);

// A monotonic millisecond counter read as 32 bits; it wraps around after about 49.7 days.
std::uint32_t MonotonicMilliseconds();

// The elapsed time between two readings of a wrapping 32-bit millisecond counter.
constexpr std::int32_t ElapsedMilliseconds(std::uint32_t start, std::uint32_t end) {
    return static_cast<std::int32_t>(end - start);
}

// "-----812 ms"
std::u16string TimingLine(std::int32_t elapsed_ms);

}  // namespace neu
