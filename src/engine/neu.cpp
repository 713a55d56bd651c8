#include "engine/neu.h"

#include <optional>

#include "engine/text_encoding.h"

namespace neu {

Dictionary& DefaultDictionary() {
    static Dictionary* const dictionary = new Dictionary;
    return *dictionary;
}

SentenceAssembler& DefaultAssembler() {
    static SentenceAssembler* const assembler = new SentenceAssembler(DefaultDictionary());
    return *assembler;
}

LoadResult LoadDictionary(const std::u16string& file_name, const ErrorBoxHook& show_error,
                          MissingFile missing) {
    const std::optional<LoadFailure> failure =
        DefaultDictionary().Load(EncodeUtf8(file_name), missing);
    if (!failure) return LoadResult::kLoaded;
    if (show_error)
        show_error(file_name + u"\r\n" + failure->message, std::u16string(kDictionaryErrorTitle));
    return LoadResult::kFailed;
}

}  // namespace neu
