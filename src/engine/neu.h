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
inline RunControl StopFlag;

// The dictionary that the window and kivo-translate load, and the assembler over it. They are
// never destroyed, so a process that ends does not spend time freeing them.
Dictionary& DefaultDictionary();
SentenceAssembler& DefaultAssembler();

// The default dictionary's table, read-only.
inline const Parts::Table& DicTable = DefaultDictionary().Table();

// Shows the load's modal error box: prompt and title. The front end decides how.
using ErrorBoxHook = std::function<void(const std::u16string& prompt, const std::u16string& title)>;

// Loads the named file into the default dictionary. On failure shows the error box (the name as
// passed, CR LF, the message) through `show_error` and returns kFailed.
LoadResult LoadDictionary(const std::u16string& file_name, const ErrorBoxHook& show_error,
                          MissingFile missing = MissingFile::kCreateEmpty);

inline std::u16string DictionaryVersion() { return DefaultDictionary().Version(); }

inline std::int32_t AddWord(std::int32_t Row, TextSink& OutBox) {
    return DefaultAssembler().AddWord(Row, OutBox);
}

// A run of the default assembler, stopped through StopFlag.
inline TranslateResult TranslateText(std::u16string SourceText, TextSink& OutBox,
                                     TextSink& ProgressPanel, std::int32_t Level,
                                     const YieldHook& yield_to_event_loop = {}) {
    return TranslateText(DefaultAssembler(), StopFlag, std::move(SourceText), OutBox, ProgressPanel,
                         Level, yield_to_event_loop);
}
inline TranslateResult TranslateText(const TextSupply& SourceText, TextSink& OutBox,
                                     TextSink& ProgressPanel, std::int32_t Level,
                                     const YieldHook& yield_to_event_loop = {}) {
    return TranslateText(DefaultAssembler(), StopFlag, SourceText, OutBox, ProgressPanel, Level,
                         yield_to_event_loop);
}

}  // namespace neu
