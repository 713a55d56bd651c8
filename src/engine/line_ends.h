// Line ends of decoded text: lone CR and lone LF made CR LF, as the window's boxes and the
// dictionary's rows end their lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text_encoding.h"

namespace neu {

// The CRs not followed by an LF and the LFs not preceded by a CR. CR and LF never occur inside a
// multi-byte character of UTF-8 or CP932, so they can be counted on the bytes and found again in
// the decoded text.
std::size_t CountLoneLineEnds(std::string_view bytes);

// `bytes` decoded as DecodeUtf8OrCp932 does, with its `lone_ends` lone line ends (all of them,
// or 0 to keep every line end as it is) made CR LF, into one buffer of the final size.
std::u16string DecodeWithLoneLineEndsAsCrLf(std::string_view bytes, std::size_t lone_ends,
                                            TextEncoding* encoding = nullptr);

}  // namespace neu
