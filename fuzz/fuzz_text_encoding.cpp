// The decoders accept any bytes; CP932 decodes as iconv itself would; valid UTF-8 survives a
// round trip through UTF-16; a text decoded in pieces is the text decoded whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/cp932_reference.h"
#include "engine/line_ends.h"
#include "engine/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string cp932 = neu::DecodeCp932(bytes);
    if (cp932.size() > bytes.size()) std::abort();
    if (cp932 != kivo_test::ReferenceCp932(bytes)) std::abort();
    const std::u16string decoded = neu::DecodeUtf8(bytes);
    if (neu::IsValidUtf8(bytes) && neu::EncodeUtf8(decoded) != bytes) std::abort();
    // Whatever was decoded encodes to valid UTF-8.
    if (!neu::IsValidUtf8(neu::EncodeUtf8(neu::DecodeUtf8OrCp932(bytes)))) std::abort();

    const neu::RecognisedText text = neu::RecogniseEncoding(bytes);
    const std::size_t least = size == 0 ? 1 : 1 + data[0] % 16;
    std::u16string pieces;
    for (std::size_t at = 0, end; at < text.bytes.size(); at = end) {
        end = neu::PieceEnd(text.bytes, text.encoding, at, least);
        if (end <= at) std::abort();
        const std::size_t old_size = pieces.size();
        pieces.resize(old_size + 2 * (end - at));
        pieces.resize(old_size + neu::DecodePieceWithCrLfInto(text.bytes.substr(at, end - at),
                                                              text.encoding,
                                                              pieces.data() + old_size));
    }
    if (pieces != neu::DecodeWithLoneLineEndsAsCrLf(bytes, neu::CountLoneLineEnds(bytes)))
        std::abort();
    return 0;
}
