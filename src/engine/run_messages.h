// The texts that close a translation run, shared by the window and the command-line tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run_codes.h"
#include "engine/text_sink.h"

namespace kivo::core {

// Begins the progress that a run shows ("TransLv: 3/5") and the window's level text.
inline constexpr std::u16string_view kProgressTextPrefix = u"TransLv: ";

inline constexpr std::u16string_view kCancelledMessage = u"!!!翻訳処理はキャンセルされました．!!!";
inline constexpr std::u16string_view kNothingTranslatedMessage =
    u"***入力された文章は翻訳出来ませんでした．***";

// Writes the closing message for a run's result into the output box: after the sentences for a
// cancel, alone after an empty line when nothing was translated, nothing for a normal end.
void WriteClosingMessage(TranslateResult result, TextSink& OutBox);

// "-----812 ms"
std::u16string TimingLine(std::int32_t elapsed_ms);

}  // namespace kivo::core
