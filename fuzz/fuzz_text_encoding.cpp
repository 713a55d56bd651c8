// The decoders accept any bytes; CP932 decodes as iconv itself would; valid UTF-8 survives a
// round trip through UTF-16.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/cp932_reference.h"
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
    return 0;
}
