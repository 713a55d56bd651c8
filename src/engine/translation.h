// The translation engine: the sentence assembler and the text scan.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/text_sink.h"

namespace neu {

inline constexpr std::int32_t kUnlimitedLevel = 21;

// Called at the start of every scan step so the front end can handle pending user events.
using YieldHook = std::function<void()>;

// Queues one matched entry row by its word class and, when the queues hold a class 4 word with a
// class 2 or 3 word, appends one sentence to `OutBox`. Returns 1 when it appended, else 0.
std::int32_t AddWord(std::int32_t Row, TextSink& OutBox);

// One translation run over `SourceText` at `Level` (1 to 20, 21 unlimited). Returns 0 for a normal
// end, -1 when no sentence was made, -2 when StopFlag asked to cancel.
std::int32_t TranslateText(std::u16string SourceText, TextSink& OutBox, TextSink& ProgressPanel,
                           std::int32_t Level, const YieldHook& yield_to_event_loop = {});

// True for 0-9, A-Z and a-z; every other character separates words.
constexpr bool IsWordCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "∞" for level 21, otherwise the level's decimal digits.
std::u16string LevelLimitText(std::int32_t level);

}  // namespace neu
