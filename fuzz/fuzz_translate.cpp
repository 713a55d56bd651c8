// A dictionary file and a text from the input: the load never fails on content, the headword
// index finds what the row-by-row lookup finds, and a run ends with a valid result.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dictionary.h"
#include "engine/headword_index.h"
#include "engine/linear_lookup.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: one byte for the level, then the dictionary, a 0xFF 0xFF marker, then the text.
    if (size < 1) return 0;
    const std::int32_t level = data[0] % 22;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t marker = rest.find("\xff\xff");
    const std::string_view dictionary = rest.substr(0, marker);
    const std::string_view text =
        marker == std::string_view::npos ? std::string_view() : rest.substr(marker + 2);

    const std::u16string dictionary_text = neu::DecodeCp932(dictionary);
    if (dictionary_text.empty()) return 0;
    neu::LoadDictionaryText(dictionary_text);

    const std::u16string source = neu::DecodeUtf8OrCp932(text);
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (!neu::IsWordCharacter(source[at])) continue;
        const std::u16string_view working = std::u16string_view(source).substr(at);
        Check(neu::DictionaryIndex().FindRow(working) == kivo_test::LinearLookup(neu::DicTable, working));
    }

    neu::StringSink out, progress;
    neu::StopFlag = 0;
    int steps = 0;
    const std::int32_t result = neu::TranslateText(source, out, progress, level, [&] {
        if (++steps == 5000) neu::StopFlag = 1;
    });
    Check(result == 0 || result == -1 || result == -2);
    Check(result != -1 || out.IsEmpty());
    return 0;
}
