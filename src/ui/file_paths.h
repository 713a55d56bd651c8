// File names as the file system spells them.
#pragma once

#include <string>
#include <vector>

namespace kivo::ui {

// Bytes, not text: a name need not be valid UTF-8 (a Shift-JIS name from an unpacked archive),
// and decoding it to a QString would lose it.
using FilePaths = std::vector<std::string>;

}  // namespace kivo::ui
