#include "engine/run_messages.h"

#include <chrono>
#include <string>

#include "engine/text_encoding.h"

namespace neu {

void WriteClosingMessage(std::int32_t result, TextSink& OutBox) {
    if (result == kResultCancelled) {
        OutBox.Append(std::u16string(u"\r\n").append(kCancelledMessage));
    } else if (result == kResultNothingTranslated) {
        OutBox.SetText(std::u16string(u"\r\n").append(kNothingTranslatedMessage));
    }
}

std::uint32_t MonotonicMilliseconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

std::u16string TimingLine(std::int32_t elapsed_ms) {
    return std::u16string(u"-----").append(DecimalText(elapsed_ms)).append(u" ms");
}

}  // namespace neu
