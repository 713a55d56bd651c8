// CP932 decoded by handing the whole text to iconv, replacing each byte that iconv refuses and
// going on at the next one: the plain form that the table-driven decoder must agree with.
#pragma once

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace kivo_test {

inline std::u16string ReferenceCp932(std::string_view bytes) {
    const char* utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    const iconv_t descriptor = iconv_open(utf16, "CP932");
    std::u16string out(bytes.size() + 1, u'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* out_at = reinterpret_cast<char*>(out.data());
    std::size_t out_left = out.size() * sizeof(char16_t);
    while (in_left > 0) {
        if (iconv(descriptor, &in, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1))
            break;
        const char16_t replacement = u'\uFFFD';
        std::memcpy(out_at, &replacement, sizeof replacement);
        out_at += sizeof replacement;
        out_left -= sizeof replacement;
        ++in;
        --in_left;
    }
    iconv_close(descriptor);
    out.resize(out.size() - out_left / sizeof(char16_t));
    return out;
}

}  // namespace kivo_test
