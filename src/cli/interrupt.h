// Ctrl+C for kivo-translate. Until the run starts (while the dictionary loads) an interrupt ends
// the program at once, with the notice of a cancelled run on standard error; once the run goes
// on, it asks the run to stop, as the window's cancel button does, so the sentences made so far
// are kept, also while the run waits for its input.
#pragma once

#include <string>

namespace kivo::cli {

inline constexpr int kExitCancelled = 130;

// `early_notice`: the bytes written to standard error when an interrupt ends the program before
// the run. Interrupted calls are not restarted; the program's reads and writes go on after one.
// Interrupts that were ignored when the program started stay ignored.
void CatchInterrupts(std::string early_notice);

// From now on an interrupt asks the run to stop, through neu::StopFlag.
void LetInterruptsCancelTheRun();

}  // namespace kivo::cli
