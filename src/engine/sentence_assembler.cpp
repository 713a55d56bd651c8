#include <string>

#include "engine/translation.h"

namespace neu {

namespace {
constexpr std::u16string_view kSentenceSeparator = u"\r\n\r\n";
}  // namespace

inline std::int32_t SentenceAssembler::Length(std::int32_t word_class) const {
    return QueueLen[static_cast<std::size_t>(word_class)];
}

inline std::size_t SentenceAssembler::RingSlot(std::int32_t word_class,
                                               std::int32_t position) const {
    std::int32_t slot = QueueHead[static_cast<std::size_t>(word_class)] + position;
    if (slot >= kQueueCapacity) slot -= kQueueCapacity;
    return static_cast<std::size_t>(slot);
}

inline std::int32_t SentenceAssembler::Entry(std::int32_t word_class, std::int32_t position) const {
    return WordQueue[static_cast<std::size_t>(word_class)][RingSlot(word_class, position)];
}

void SentenceAssembler::EmptyQueues() {
    for (auto& queue : WordQueue) queue.fill(0);
    QueueHead.fill(0);
    QueueLen.fill(0);
}

SentenceAssembler::Queues SentenceAssembler::WordQueues() const {
    Queues queues{};
    for (std::size_t word_class = 1; word_class <= kWordClasses; ++word_class)
        for (std::int32_t position = 0; position < QueueLen[word_class]; ++position)
            queues[word_class][static_cast<std::size_t>(position)] =
                Entry(static_cast<std::int32_t>(word_class), position);
    return queues;
}

inline void SentenceAssembler::RemoveFront(std::int32_t word_class) {
    std::int32_t& head = QueueHead[static_cast<std::size_t>(word_class)];
    if (++head == kQueueCapacity) head = 0;
    --QueueLen[static_cast<std::size_t>(word_class)];
}

// Queues the row; false when it is dropped as a repeat of the newest entry or for a full queue.
inline bool SentenceAssembler::Enqueue(std::int32_t row, std::int32_t word_class) {
    const std::int32_t length = Length(word_class);
    if (length > 0 && (Entry(word_class, length - 1) == row || length == kQueueCapacity))
        return false;
    WordQueue[static_cast<std::size_t>(word_class)][RingSlot(word_class, length)] = row;
    QueueLen[static_cast<std::size_t>(word_class)] = length + 1;
    return true;
}

inline bool SentenceAssembler::SentenceReady() const {
    return Length(4) > 0 && (Length(2) > 0 || Length(3) > 0);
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
        const std::int32_t words = (word_class == 3 && Length(3) >= 2) ? 2 : 1;
        for (std::int32_t taken = 0; taken < words; ++taken) {
            sentence.append(dictionary_.Rendering(Entry(word_class, 0)));
            RemoveFront(word_class);
        }
    }
}

void SentenceAssembler::AppendSentence(TextSink& OutBox) {
    sentence_.clear();
    if (!OutBox.IsEmpty()) sentence_.assign(kSentenceSeparator);
    TakeWordsInto(sentence_);
    OutBox.Append(sentence_);
}

std::int32_t SentenceAssembler::AddWord(std::int32_t Row, TextSink& OutBox) {
    // Most words only join a queue; the sentence is built out of line.
    const std::optional<std::int32_t> word_class = dictionary_.WordClass(Row);
    if (!word_class || !Enqueue(Row, *word_class) || !SentenceReady()) return 0;
    AppendSentence(OutBox);
    return 1;
}

SentenceAssembler& DefaultAssembler() {
    static SentenceAssembler* const assembler = new SentenceAssembler(DefaultDictionary());
    return *assembler;
}

}  // namespace neu
