// Numbers as the texts show them.
#pragma once

#include <string>

namespace kivo::core {

// A number in plain decimal digits, with a minus sign when negative.
inline std::u16string DecimalText(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace kivo::core
