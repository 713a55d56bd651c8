// Builds a small dictionary for a test from its rows, written as the CSV text of the file.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/dictionary.h"

namespace kivo_test {

// Loads "test,rendering,class" followed by `rows`, each a CSV line without its CR LF.
inline void UseDictionary(std::initializer_list<std::u16string> rows) {
    std::u16string text = u"test,rendering,class\r\n";
    for (const std::u16string& row : rows) text += row + u"\r\n";
    neu::LoadDictionaryText(text);
}

}  // namespace kivo_test
