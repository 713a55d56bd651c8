// The codes that pass between the front ends and the engine, each with the value it has always
// had, so that a code can be traced from the window or kivo-translate into the engine.
#pragma once

#include <cstdint>

namespace kivo::core {

// What a run is asked to do at its next check: go on, stop for a cancel, stop because the window
// is closing, or stop because the output (kivo-translate's) can take nothing more. Only a cancel
// makes the run's result kCancelled.
enum class StopRequest : std::int32_t { kNone = 0, kCancel = 1, kClosing = 2, kOutputFailed = 3 };

// The result of loading the dictionary: true (-1) or false (0).
enum class LoadResult : std::int32_t { kFailed = 0, kLoaded = -1 };

// How a translation run ended.
enum class TranslateResult : std::int32_t {
    kDone = 0,                // level reached, text used up after a sentence, or window closing
    kNothingTranslated = -1,  // no sentence was made
    kCancelled = -2,
};

}  // namespace kivo::core
