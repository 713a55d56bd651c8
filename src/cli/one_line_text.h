// Text from outside (a file name, an argument) inside a one-line message: its control characters,
// a line end among them, are written as \xNN, so that the message stays on its line and shows
// what is really there.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kivo::cli {

inline std::string ControlEscape(char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
    return escaped;
}

inline bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

inline std::string OnOneLine(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        if (IsControlByte(c))
            shown += ControlEscape(c);
        else
            shown.push_back(c);
    }
    return shown;
}

}  // namespace kivo::cli
