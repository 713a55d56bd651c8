// The decoders accept any bytes; CP932 decodes as iconv itself would; valid UTF-8 survives a
// round trip through UTF-16; a text decoded in pieces is the text decoded whole, and a stream is
// recognised as a whole text is where it fits in the recognition window.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/cp932_reference.h"
#include "engine/decode_in_pieces.h"
#include "engine/text_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string cp932 = kivo::core::DecodeCp932(bytes);
    if (cp932.size() > bytes.size()) std::abort();
    if (cp932 != kivo_test::ReferenceCp932(bytes)) std::abort();
    const std::u16string decoded = kivo::core::DecodeUtf8(bytes);
    if (kivo::core::IsValidUtf8(bytes) && kivo::core::EncodeUtf8(decoded) != bytes) std::abort();

    const kivo::core::RecognisedText text = kivo::core::RecogniseEncoding(bytes);
    const std::u16string whole =
        kivo::core::Decode(text.bytes, text.encoding, kivo::core::LoneLineEnds::kAsCrLf);
    // Whatever was decoded encodes to valid UTF-8.
    if (!kivo::core::IsValidUtf8(kivo::core::EncodeUtf8(whole))) std::abort();
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 16;
    const kivo::core::TextDecoder known(text.encoding, kivo::core::LoneLineEnds::kAsCrLf);
    if (kivo_test::DecodeInPieces(known, text.bytes, piece) != whole) std::abort();
    // A stream gives the same text in pieces as in one, and within the recognition window the
    // text that it gives known whole.
    const kivo::core::TextDecoder recognising(kivo::core::LoneLineEnds::kAsCrLf);
    const std::u16string stream = kivo_test::DecodeInPieces(recognising, bytes, size + 1);
    if (kivo_test::DecodeInPieces(recognising, bytes, piece) != stream) std::abort();
    if (size <= kivo::core::kRecognitionWindow && stream != whole) std::abort();
    return 0;
}
