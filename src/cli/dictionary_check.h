// kivo-translate --check-dict: the rows of a dictionary that cannot work as their author meant.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dictionary.h"

namespace kivo::cli {

struct DictionaryWarning {
    std::int32_t line;    // the line of the file where the row or the field begins; header 1
    std::string message;  // UTF-8, one line
};

// In line order: an entry that its own headword never selects, followed by a blank or by
// nothing; a class that is not 1 to 4; an empty headword, or one that does not begin with a letter
// or digit; a field that runs over a line end; characters that could not be decoded; the first
// NUL byte (a UTF-16 file); line ends that end no row (CR or LF alone where the file has a CR); a
// header with fewer than three fields. Given the bytes of the dictionary's file, also the first
// byte that is not UTF-8 in a file that was UTF-8 before it, which makes the whole file CP932.
std::vector<DictionaryWarning> CheckDictionary(const kivo::core::Dictionary& dictionary,
                                               std::string_view file_bytes = {});
// The same, handing each finding to `report` as soon as the lines before it are checked.
using WarningReport = std::function<void(const DictionaryWarning&)>;
void CheckDictionary(const kivo::core::Dictionary& dictionary, std::string_view file_bytes,
                     const WarningReport& report);

// "PATH:LINE: warning: MESSAGE" and a line end, the form editors and CI jump to.
std::string FormatWarning(std::string_view path, const DictionaryWarning& warning);

}  // namespace kivo::cli
