// The English input of kivo-translate: files read in order as one text, the way cat joins them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivo_cli {

struct ReadFailure {
    std::string path;
    int error;  // errno of the failed open or read
};

// Reads the files in `paths` ("-" is standard input) one after another, each opened only in its
// turn, with plain reads, so a file that shrinks meanwhile only ends early. The bytes are decoded
// as UTF-8 when they are valid UTF-8 throughout (a leading byte-order mark dropped), otherwise as
// CP932, and every line end becomes CR LF, as the window's input box holds its lines.
std::optional<ReadFailure> ReadInputText(const std::vector<std::string>& paths,
                                         std::u16string& text);

}  // namespace kivo_cli
