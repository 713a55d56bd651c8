// The engine by the names the window and kivo-translate call it: thin wrappers over one default
// dictionary, one sentence assembler over it and one run control. AddWord and TranslateText
// share that assembler, so its queues are one state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/dictionary.h"
#include "engine/run_codes.h"
#include "engine/run_control.h"
#include "engine/text_sink.h"
#include "engine/translation.h"

namespace neu {

// The run control that the window and kivo-translate share with the engine.
inline kivo::core::RunControl StopFlag;

// The dictionary that the window and kivo-translate load, and the assembler over it. They are
// never destroyed, so a process that ends does not spend time freeing them.
kivo::core::Dictionary& DefaultDictionary();
kivo::core::SentenceAssembler& DefaultAssembler();

// The default dictionary's table, read-only.
inline const kivo::core::Table& DicTable = DefaultDictionary().Table();

// Shows the load's modal error box: prompt and title. The front end decides how.
using ErrorBoxHook = std::function<void(const std::u16string& prompt, const std::u16string& title)>;

// Loads the named file into the default dictionary. On failure shows the error box (the name as
// passed, CR LF, the message) through `show_error` and returns kFailed.
kivo::core::LoadResult LoadDictionary(
    const std::u16string& file_name, const ErrorBoxHook& show_error,
    kivo::core::MissingFile missing = kivo::core::MissingFile::kCreateEmpty);

inline std::u16string DictionaryVersion() { return DefaultDictionary().Version(); }

inline std::int32_t AddWord(std::int32_t Row, kivo::core::OutputSink& OutBox) {
    return DefaultAssembler().AddWord(Row, OutBox);
}

// A run of the default assembler, stopped through StopFlag.
inline kivo::core::TranslateResult TranslateText(
    std::u16string SourceText, kivo::core::OutputSink& OutBox, kivo::core::TextSink& ProgressPanel,
    std::int32_t Level, const kivo::core::YieldHook& yield_to_event_loop = {}) {
    return kivo::core::TranslateText(DefaultAssembler(), StopFlag, std::move(SourceText), OutBox,
                                     ProgressPanel, Level, yield_to_event_loop);
}
inline kivo::core::TranslateResult TranslateText(
    const kivo::core::TextSupply& SourceText, kivo::core::OutputSink& OutBox,
    kivo::core::TextSink& ProgressPanel, std::int32_t Level,
    const kivo::core::YieldHook& yield_to_event_loop = {}) {
    return kivo::core::TranslateText(DefaultAssembler(), StopFlag, SourceText, OutBox,
                                     ProgressPanel, Level, yield_to_event_loop);
}

}  // namespace neu
