// The texts that close a translation run and show its progress, shared by the window and the
// command-line tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_codes.h"
#include "engine/text_sink.h"

namespace kivo::core {

inline constexpr std::u16string_view kCancelledMessage = u"!!!翻訳処理はキャンセルされました．!!!";
inline constexpr std::u16string_view kNothingTranslatedMessage =
    u"***入力された文章は翻訳出来ませんでした．***";
// What the progress panel's texts begin with, before "3/5": a run's count and limit, or the
// level alone.
inline constexpr std::u16string_view kProgressPrefix = u"TransLv: ";

// The closing message for a run's result: kCancelledMessage, kNothingTranslatedMessage, or the
// empty text for a normal end.
std::u16string_view ClosingMessage(TranslateResult result);

// Writes the closing message for a run's result into the output box, on a line of its own: after
// the sentences for a cancel, alone after an empty line when nothing was translated (the box is
// then empty), nothing for a normal end.
void WriteClosingMessage(TranslateResult result, OutputSink& OutBox);

// "-----812 ms"
std::u16string TimingLine(std::int32_t elapsed_ms);

}  // namespace kivo::core
