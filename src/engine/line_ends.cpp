/*
 * Decodes text in one pass into a buffer sized beforehand from the byte count and the number of
 * lone line ends.
 */
#include "engine/line_ends.h"

#include "engine/text_encoding.h"

namespace neu {

std::size_t CountLoneLineEnds(std::string_view bytes) {
    // Counted by searching for the two characters, which is fast on text with long lines.
    std::size_t lone_ends = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') ++lone_ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++lone_ends;
    return lone_ends;
}

std::u16string DecodeWithLoneLineEndsAsCrLf(std::string_view bytes, std::size_t lone_ends,
                                            TextEncoding* encoding) {
    // One unit per byte plus one per lone end is the most needed: a, LF, b takes 3 + 1 = 4.
    // Multi-byte characters take fewer, so the resize cuts the tail.
    std::u16string text(bytes.size() + lone_ends, u'\0');
    text.resize(DecodeUtf8OrCp932WithCrLfInto(bytes, lone_ends, text.data(), encoding));
    return text;
}

}  // namespace neu
