/*
 * Maps a run's result to its closing text, where an empty view means nothing is written, and
 * formats elapsed time.
 */
#include "engine/run_messages.h"

#include "engine/decimal_text.h"

namespace kivo::core {

std::u16string_view ClosingMessage(TranslateResult result) {
    switch (result) {
        case TranslateResult::kCancelled:
            return kCancelledMessage;
        case TranslateResult::kNothingTranslated:
            return kNothingTranslatedMessage;
        case TranslateResult::kDone:
            break;
    }
    // Also reached by a value outside the enumeration, which then writes nothing.
    return {};
}

void WriteClosingMessage(TranslateResult result, OutputSink& OutBox) {
    const std::u16string_view message = ClosingMessage(result);
    // The line break and message go out in one Append, never a break alone.
    if (!message.empty()) OutBox.Append(std::u16string(u"\r\n").append(message));
}

std::u16string TimingLine(std::int32_t elapsed_ms) {
    return std::u16string(u"-----").append(DecimalText(elapsed_ms)).append(u" ms");
}

}  // namespace kivo::core
