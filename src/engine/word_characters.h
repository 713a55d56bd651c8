// Which characters make up words, and how headwords compare: ASCII only, by design.
#pragma once

#include <cstddef>
#include <string_view>

namespace kivo::core {

// True for 0-9, A-Z and a-z; every other character separates words.
constexpr bool IsWordCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// ASCII letters to lower case; every other character unchanged.
constexpr char16_t FoldAsciiCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// The character of a headword or text at `at` as lookups compare them: the first exactly, the
// rest ignoring ASCII case.
constexpr char16_t KeyCharacter(std::u16string_view text, std::size_t at) {
    return at == 0 ? text[0] : FoldAsciiCase(text[at]);
}

}  // namespace kivo::core
