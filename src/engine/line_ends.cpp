#include "engine/line_ends.h"

#include <cstring>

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

void ExpandLoneLineEnds(std::u16string& text, std::size_t decoded, std::size_t lone_ends) {
    text.resize(decoded + lone_ends);
    char16_t* const units = text.data();
    const auto is_line_end = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    std::size_t write = text.size();
    for (std::size_t read = decoded; read < write;) {  // equal: the rest stays where it is
        std::size_t line_start = read;
        while (line_start > 0 && !is_line_end(units[line_start - 1])) --line_start;
        write -= read - line_start;
        std::memmove(units + write, units + line_start, (read - line_start) * sizeof(char16_t));
        read = line_start;
        if (read == 0) break;
        // The line end before the line just moved: CR LF stays, a lone CR or LF becomes one.
        if (units[--read] == u'\n' && read > 0 && units[read - 1] == u'\r') --read;
        units[--write] = u'\n';
        units[--write] = u'\r';
    }
}

std::u16string DecodeWithLoneLineEndsAsCrLf(std::string_view bytes, std::size_t lone_ends,
                                            TextEncoding* encoding) {
    std::u16string text(bytes.size() + lone_ends, u'\0');
    text.resize(DecodeUtf8OrCp932WithCrLfInto(bytes, lone_ends, text.data(), encoding));
    return text;
}

}  // namespace neu
