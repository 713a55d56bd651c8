// kivo-translate's error lines: every one goes to standard error through PrintError.
#pragma once

#include <string_view>

#include "engine/io_failure.h"

namespace kivo::cli {

// "kivo-translate: MESSAGE" on a line of its own. Allocates nothing, so it can report that
// memory ran out.
void PrintError(std::string_view message);

// "PATH: REASON", as cat names a file it cannot read, or "write error: REASON" for a write to a
// standard stream.
void PrintFailure(const kivo::core::IoFailure& failure);

}  // namespace kivo::cli
