/*
 * Builds the shared dictionary and its assembler on first use, and turns a failed load into error
 * box text and a result code.
 */
#include "engine/neu.h"

#include <optional>

#include "engine/text_encoding.h"

namespace neu {

using kivo::core::Dictionary;
using kivo::core::LoadResult;
using kivo::core::SentenceAssembler;

Dictionary& DefaultDictionary() {
    // Made on the first call, because DicTable's initializer already calls this before main.
    static Dictionary* const dictionary = new Dictionary;
    return *dictionary;
}

SentenceAssembler& DefaultAssembler() {
    static SentenceAssembler* const assembler = new SentenceAssembler(DefaultDictionary());
    return *assembler;
}

LoadResult LoadDictionary(const std::u16string& file_name, const ErrorBoxHook& show_error,
                          kivo::core::MissingFile missing) {
    const std::optional<kivo::core::IoFailure> failure =
        DefaultDictionary().Load(kivo::core::EncodeUtf8(file_name), missing);
    if (!failure) return LoadResult::kLoaded;
    // Calling an empty hook would throw std::bad_function_call; without one, only kFailed tells of
    // the failure.
    if (show_error)
        show_error(file_name + u"\r\n" + std::u16string(kivo::core::LoadFailureMessage(*failure)),
                   std::u16string(kivo::core::kDictionaryErrorTitle));
    return LoadResult::kFailed;
}

}  // namespace neu
