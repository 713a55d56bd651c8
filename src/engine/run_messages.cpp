#include "engine/run_messages.h"

#include "engine/decimal_text.h"

namespace kivo::core {

void WriteClosingMessage(TranslateResult result, TextSink& OutBox) {
    if (result == TranslateResult::kCancelled) {
        OutBox.Append(std::u16string(u"\r\n").append(kCancelledMessage));
    } else if (result == TranslateResult::kNothingTranslated) {
        OutBox.SetText(std::u16string(u"\r\n").append(kNothingTranslatedMessage));
    }
}

std::u16string TimingLine(std::int32_t elapsed_ms) {
    return std::u16string(u"-----").append(DecimalText(elapsed_ms)).append(u" ms");
}

}  // namespace kivo::core
