#include <string>

#include "engine/translation.h"

namespace kivo::core {

namespace {
constexpr std::u16string_view kSentenceSeparator = u"\r\n\r\n";
}  // namespace

void SentenceAssembler::EmptyQueues() {
    for (auto& queue : WordQueue) queue.fill(0);
    QueueHead.fill(0);
    QueueLen.fill(0);
}

inline void SentenceAssembler::RemoveFront(std::int32_t word_class) {
    std::int32_t& head = QueueHead[static_cast<std::size_t>(word_class)];
    // The queue must not be empty, which TakeWordsInto checks; a head at kQueueCapacity - 1 wraps
    // to 0.
    if (++head == kQueueCapacity) head = 0;
    --QueueLen[static_cast<std::size_t>(word_class)];
}

// Class 1 words only ever open a sentence together with a class 2 word.
inline std::int32_t SentenceAssembler::FirstClassOfSentence() const {
    if (Length(2) == 0) return 3;
    return Length(1) == 0 ? 2 : 1;
}

// The oldest words in class order: one per class, two from class 3 when it holds two or more.
inline void SentenceAssembler::TakeWordsInto(std::u16string& sentence) {
    for (std::int32_t word_class = FirstClassOfSentence(); word_class <= kWordClasses;
         ++word_class) {
        if (Length(word_class) == 0) continue;
        // Fixed before the loop because RemoveFront shortens the queue: of 3 class 3 words, 2 go
        // and 1 stays.
        const std::int32_t words = (word_class == 3 && Length(3) >= 2) ? 2 : 1;
        for (std::int32_t taken = 0; taken < words; ++taken) {
            sentence.append(dictionary_.Rendering(Entry(word_class, 0)));
            RemoveFront(word_class);
        }
    }
}

void SentenceAssembler::AppendSentence(OutputSink& OutBox) {
    sentence_.clear();
    if (!OutBox.IsEmpty()) sentence_.assign(kSentenceSeparator);
    TakeWordsInto(sentence_);
    OutBox.Append(sentence_);
}

}  // namespace kivo::core
