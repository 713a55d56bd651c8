// Builds a small dictionary for a test from its rows, written as the CSV text of the file.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/dictionary.h"
#include "engine/neu.h"

namespace kivo_test {

// "test,rendering,class" followed by `rows`, each a CSV line ended by CR LF.
inline std::u16string DictionaryText(std::initializer_list<std::u16string> rows) {
    std::u16string text = u"test,rendering,class\r\n";
    for (const std::u16string& row : rows) text += row + u"\r\n";
    return text;
}

// Loads those rows into the default dictionary, the one the thin engine names use.
inline void UseDictionary(std::initializer_list<std::u16string> rows) {
    neu::DefaultDictionary().LoadText(DictionaryText(rows));
}

}  // namespace kivo_test
