// A dictionary file and a text from the input: the load never fails on content, the headword
// index finds what the row-by-row lookup finds, a run ends with a valid result, and the text's
// bytes handed over in pieces and decoded as they come give what the text gives whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dictionary.h"
#include "engine/linear_lookup.h"
#include "engine/neu.h"
#include "engine/run_control.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "engine/word_characters.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The row-by-row lookup costs a step per row for each word: this many steps bound the time that
// one input spends on the comparison.
constexpr std::int64_t kLinearLookupSteps = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: one byte for the level, then the dictionary, a 0xFF 0xFF marker, then the text.
    if (size < 1) return 0;
    const std::int32_t level = data[0] % 22;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t marker = rest.find("\xff\xff");
    const std::string_view dictionary_bytes = rest.substr(0, marker);
    const std::string_view text =
        marker == std::string_view::npos ? std::string_view() : rest.substr(marker + 2);

    std::u16string dictionary_text = kivo::core::DecodeCp932(dictionary_bytes);
    if (dictionary_text.empty()) return 0;
    kivo::core::Dictionary dictionary;
    dictionary.LoadText(std::move(dictionary_text));

    // Decoded as kivo-translate decodes its input, here all at once.
    std::u16string source;
    kivo::core::TextDecoder whole(kivo::core::LoneLineEnds::kAsCrLf);
    whole.Decode(text, source);
    whole.Finish(source);
    const std::int64_t rows = dictionary.Table().RowUpper();
    std::int64_t steps_left = kLinearLookupSteps;
    for (std::size_t at = 0; at < source.size() && steps_left > 0; ++at) {
        if (!kivo::core::IsWordCharacter(source[at])) continue;
        const std::u16string_view working = std::u16string_view(source).substr(at);
        Check(dictionary.FindRow(working) == kivo_test::LinearLookup(dictionary.Table(), working));
        steps_left -= rows;
    }

    kivo::core::StringSink out, progress;
    kivo::core::RunControl control;
    kivo::core::SentenceAssembler assembler(dictionary);
    int steps = 0;
    const kivo::core::TranslateResult result =
        kivo::core::TranslateText(assembler, control, source, out, progress, level, [&] {
            if (++steps == 5000) control.Request(kivo::core::StopRequest::kCancel);
        });
    Check(result == kivo::core::TranslateResult::kDone ||
          result == kivo::core::TranslateResult::kNothingTranslated ||
          result == kivo::core::TranslateResult::kCancelled);
    Check(result != kivo::core::TranslateResult::kNothingTranslated || out.IsEmpty());
    if (result == kivo::core::TranslateResult::kCancelled) return 0;

    // The bytes in pieces, decoded as they come, as kivo-translate reads a pipe.
    const std::size_t piece = 1 + data[0] / 22 % 8;
    std::size_t at = 0;
    kivo::core::TextDecoder decoder(kivo::core::LoneLineEnds::kAsCrLf);
    const kivo::core::TextSupply pieces = [&](std::u16string& source_piece) {
        if (at > text.size()) return false;
        if (at == text.size())
            decoder.Finish(source_piece);
        else
            decoder.Decode(text.substr(at, piece), source_piece);
        at = at == text.size() ? at + 1 : std::min(at + piece, text.size());
        return true;
    };
    // A fresh control: the first run's last yield may have asked to cancel after its final
    // check, and a run never clears a request it did not act on.
    kivo::core::RunControl pieces_control;
    kivo::core::StringSink pieces_out, pieces_progress;
    Check(kivo::core::TranslateText(assembler, pieces_control, pieces, pieces_out, pieces_progress,
                                    level) == result);
    Check(pieces_out.Text() == out.Text() && pieces_progress.Text() == progress.Text());
    return 0;
}
