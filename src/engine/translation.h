// The translation engine: the sentence assembler and the text scan.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/dictionary.h"
#include "engine/run_codes.h"
#include "engine/run_control.h"
#include "engine/text_sink.h"

namespace kivo::core {

inline constexpr std::int32_t kUnlimitedLevel = 21;
inline constexpr std::int32_t kQueueCapacity = 100;

// Called at the start of every scan step so the front end can handle pending user events.
using YieldHook = std::function<void()>;

// The word queues of one translation run: per class 1 to 4, the dictionary rows waiting to make
// a sentence, oldest first.
class SentenceAssembler {
  public:
    using Lengths = std::array<std::int32_t, kWordClasses + 1>;

    explicit SentenceAssembler(const Dictionary& dictionary) : dictionary_(dictionary) {}

    // Queues one matched entry row by its word class and, when the queues hold a class 4 word
    // with a class 2 or 3 word, appends one sentence to `OutBox`. Returns 1 when it appended.
    // Inline, as the scan calls it for every word; most words only join a queue.
    std::int32_t AddWord(std::int32_t Row, OutputSink& OutBox) {
        const std::optional<std::int32_t> word_class = dictionary_.WordClass(Row);
        if (!word_class || !Enqueue(Row, *word_class) || !SentenceReady()) return 0;
        AppendSentence(OutBox);
        return 1;
    }
    void EmptyQueues();

    const Dictionary& SourceDictionary() const { return dictionary_; }
    std::int32_t Length(std::int32_t word_class) const {
        return QueueLen[static_cast<std::size_t>(word_class)];
    }
    // The row queued at `position` of a class queue, 0 the oldest; below Length(word_class).
    std::int32_t Entry(std::int32_t word_class, std::int32_t position) const {
        return WordQueue[static_cast<std::size_t>(word_class)][RingSlot(word_class, position)];
    }

  private:
    // Where in its ring the queue's entry at `position` (0 the oldest) is kept.
    std::size_t RingSlot(std::int32_t word_class, std::int32_t position) const {
        std::int32_t slot = QueueHead[static_cast<std::size_t>(word_class)] + position;
        if (slot >= kQueueCapacity) slot -= kQueueCapacity;
        return static_cast<std::size_t>(slot);
    }
    // Queues the row; false when it is dropped as a repeat of the newest entry or for a full
    // queue.
    bool Enqueue(std::int32_t row, std::int32_t word_class) {
        const std::int32_t length = Length(word_class);
        if (length > 0 && (Entry(word_class, length - 1) == row || length == kQueueCapacity))
            return false;
        WordQueue[static_cast<std::size_t>(word_class)][RingSlot(word_class, length)] = row;
        QueueLen[static_cast<std::size_t>(word_class)] = length + 1;
        return true;
    }
    bool SentenceReady() const { return Length(4) > 0 && (Length(2) > 0 || Length(3) > 0); }
    void RemoveFront(std::int32_t word_class);
    std::int32_t FirstClassOfSentence() const;
    void TakeWordsInto(std::u16string& sentence);
    void AppendSentence(OutputSink& OutBox);

    const Dictionary& dictionary_;
    // Each class queue is a ring: its oldest entry at QueueHead, so taking it moves nothing.
    std::array<std::array<std::int32_t, kQueueCapacity>, kWordClasses + 1> WordQueue{};
    Lengths QueueHead{};
    Lengths QueueLen{};
    std::u16string sentence_;  // reused: a long run makes millions of sentences
};

// One translation run over `SourceText` at `Level` (1 to 20, 21 unlimited), its sentences made by
// `assembler`, whose queues it empties first; it stops when `control` asks for it at a check
// after a yield.
TranslateResult TranslateText(SentenceAssembler& assembler, const RunControl& control,
                              std::u16string SourceText, OutputSink& OutBox,
                              TextSink& ProgressPanel, std::int32_t Level,
                              const YieldHook& yield_to_event_loop = {});

// Hands a run its source text in pieces: appends the next piece to `text` and returns true, or
// returns false once the text has ended.
using TextSupply = std::function<bool(std::u16string& text)>;

// The same over a source read piece by piece, as the scan gets to it, with the same result as
// over the whole text: a long input never has to be held whole.
TranslateResult TranslateText(SentenceAssembler& assembler, const RunControl& control,
                              const TextSupply& SourceText, OutputSink& OutBox,
                              TextSink& ProgressPanel, std::int32_t Level,
                              const YieldHook& yield_to_event_loop = {});

// "∞" for level 21, otherwise the level's decimal digits.
std::u16string LevelLimitText(std::int32_t level);

}  // namespace kivo::core
