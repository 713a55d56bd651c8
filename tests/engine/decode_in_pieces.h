// A text decoded as a stream brings it: one input, in pieces of one size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text_encoding.h"

namespace kivo_test {

inline std::u16string DecodeInPieces(kivo::core::TextDecoder decoder, std::string_view bytes,
                                     std::size_t piece) {
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        decoder.Decode(bytes.substr(at, piece), text);
    decoder.Finish(text);
    return text;
}

}  // namespace kivo_test
