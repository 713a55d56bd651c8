// A failed input or output, as the engine and kivo-translate report it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace kivo::core {

// What was being done, to which file, and why: the system's errno, or a cause of Kivo's own
// where there is no errno for it.
struct IoFailure {
    std::string_view action;  // "read", "write": as in "cannot read PATH"
    std::string path;         // empty for a standard stream
    int error = 0;            // errno; 0 when `cause` tells why
    std::string_view cause;   // "not a regular file", "the file is empty"

    std::string Reason() const { return cause.empty() ? std::strerror(error) : std::string(cause); }
};

}  // namespace kivo::core
