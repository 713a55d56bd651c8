#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/cached_headword_lookup.h"
#include "engine/decimal_text.h"
#include "engine/run_messages.h"
#include "engine/translation.h"
#include "engine/word_characters.h"

namespace kivo::core {

namespace {

// "TransLv: 3/5" into `text`; returns where the count ends.
std::size_t FormatProgress(std::int32_t sentences, std::u16string_view limit_text,
                           std::u16string& text) {
    const std::u16string count = DecimalText(sentences);
    text.assign(kProgressPrefix).append(count).append(1, u'/').append(limit_text);
    return kProgressPrefix.size() + count.size();
}

// Counts one more sentence in a text that FormatProgress wrote, whose count ends at `count_end`
// (moved on when the count gains a digit): the digits step as an odometer's do, mostly only the
// last one.
void CountOneMoreSentence(std::u16string& text, std::size_t& count_end) {
    std::size_t at = count_end;
    while (at > kProgressPrefix.size() && text[at - 1] == u'9') text[--at] = u'0';
    if (at == kProgressPrefix.size()) {
        text.insert(at, 1, u'1');
        ++count_end;
    } else {
        ++text[at - 1];
    }
}

// The working text is the source from `position` on; it is consumed by moving the position. A
// source given in pieces is read a piece at a time: only the text not yet scanned is kept.
class TextScan {
  public:
    TextScan(SentenceAssembler& assembler, const RunControl& control, std::u16string source,
             const TextSupply* more_text, OutputSink& out_box, TextSink& progress_panel,
             std::int32_t level)
        : control_(control),
          assembler_(assembler),
          lookup_(assembler.SourceDictionary().Index()),
          source_(std::move(source)),
          more_text_(more_text),
          lookahead_(assembler.SourceDictionary().Index().LongestHeadword() +
                     CachedHeadwordLookup::kFollowingCharacters),
          out_box_(out_box),
          progress_panel_(progress_panel),
          limit_(level == kUnlimitedLevel ? -1 : level),
          limit_text_(LevelLimitText(level)) {
        assembler_.EmptyQueues();
        if (more_text_ != nullptr) MarkWhatIsRead();
    }

    TranslateResult Run(const YieldHook& yield_to_event_loop) {
        for (;;) {
            if (yield_to_event_loop) yield_to_event_loop();
            if (sentences_ == limit_) return TranslateResult::kDone;
            SkipLeadingSpaces();
            if (position_ == source_.size()) {
                if (!Complete()) {
                    ReadMore();
                    continue;
                }
                return sentences_ > 0 ? TranslateResult::kDone
                                      : TranslateResult::kNothingTranslated;
            }
            if (const StopRequest request = control_.Requested(); request != StopRequest::kNone)
                return request == StopRequest::kCancel ? TranslateResult::kCancelled
                                                       : TranslateResult::kDone;
            if (!IsWordCharacter(source_[position_])) {
                ++position_;
                continue;
            }
            if (!TranslateWordAtFront()) ReadMore();
        }
    }

  private:
    // The lookup reads the word at the front, and the index at most the longest headword; a word
    // that a headword goes on past is shorter than that headword, and the cache reads the
    // characters after it.
    void SkipLeadingSpaces() {
        // Mostly a single space between words: stepped over without a branch to guess.
        if (position_ < source_.size())
            position_ += static_cast<std::size_t>(source_[position_] == u' ');
        while (position_ < source_.size() && source_[position_] == u' ') ++position_;
    }
    std::size_t WordEndFrom(std::size_t at) const {
        while (at < source_.size() && IsWordCharacter(source_[at])) ++at;
        return at;
    }
    bool Complete() const { return unread_from_ == kAllRead; }
    // Whether the text read so far decides a step that read up to `end`: it does once the whole
    // source is there, or when the step stopped short of the end of what was read.
    bool Decided(std::size_t end) const { return end < unread_from_; }
    void MarkWhatIsRead() {
        unread_from_ = source_.size();
        step_limit_ = unread_from_ > lookahead_ ? unread_from_ - lookahead_ : 0;
    }

    // Looks the word up and drops it: a match cuts the text so that the headword's last
    // character stands at the front, and then the word characters from there on go too (the rest
    // of the word, or, for a headword that runs past the word, the word it ends in). Returns false,
    // having changed nothing, when the text read so far does not hold the lookahead. With it in
    // view the row is decided even where the word runs on past what was read: the word is then
    // longer than every headword. Its rest is dropped as it is read, so no word is held whole.
    bool TranslateWordAtFront() {
        if (position_ >= step_limit_) return false;
        const std::u16string_view working = std::u16string_view(source_).substr(position_);
        std::size_t word_length;
        const CachedHeadwordLookup::Found found = lookup_.FindRow(working, word_length);
        const std::int32_t row = found.row;
        const std::size_t word_end = position_ + word_length;
        if (row == 0) {
            DropWordCharactersTo(word_end);
            return true;
        }
        const std::size_t cut = position_ + found.headword_length - 1;
        DropWordCharactersTo(cut < word_end ? word_end : WordEndFrom(cut));
        const std::int32_t made = assembler_.AddWord(row, out_box_);
        sentences_ += made;
        // The panel shows the progress after every match. Its text only changes with the count,
        // and nothing else writes the panel while a run goes, so it is written only then.
        if (progress_text_.empty()) {
            progress_count_end_ = FormatProgress(sentences_, limit_text_, progress_text_);
            progress_panel_.SetText(progress_text_);
        } else if (made != 0) {
            CountOneMoreSentence(progress_text_, progress_count_end_);
            progress_panel_.SetText(progress_text_);
        }
        return true;
    }
    // Moves the front to `end`, where a run of word characters stops; or, where the run goes on
    // past what was read, remembers to drop the rest of it as it is read.
    void DropWordCharactersTo(std::size_t end) {
        position_ = end;
        dropping_word_ = !Decided(end);
    }

    // Drops the text scanned so far and reads pieces until the text not yet scanned is at least
    // twice as long as before, so that a lookahead longer than a piece (a long phrase) takes a
    // few rounds, or until the source ends; then drops what is left of a word being dropped.
    void ReadMore() {
        source_.erase(0, position_);
        position_ = 0;
        const std::size_t wanted = 2 * source_.size() + 1;
        bool more = true;
        while (more && source_.size() < wanted) more = (*more_text_)(source_);
        if (more)
            MarkWhatIsRead();
        else
            unread_from_ = step_limit_ = kAllRead;
        if (dropping_word_) DropWordCharactersTo(WordEndFrom(0));
    }

    const RunControl& control_;
    SentenceAssembler& assembler_;
    CachedHeadwordLookup lookup_;
    std::u16string source_;
    std::size_t position_ = 0;
    const TextSupply* const more_text_;  // null for a source given whole
    const std::size_t lookahead_;
    // Where the text not read yet begins in source_, kAllRead once the source is all there; and
    // where the first step that cannot see the lookahead begins.
    static constexpr std::size_t kAllRead = std::u16string::npos;
    std::size_t unread_from_ = kAllRead;
    std::size_t step_limit_ = kAllRead;
    bool dropping_word_ = false;  // the word at the end of what was read goes on past it
    OutputSink& out_box_;
    TextSink& progress_panel_;
    const std::int32_t limit_;
    const std::u16string limit_text_;
    std::int32_t sentences_ = 0;
    std::u16string progress_text_;
    std::size_t progress_count_end_ = 0;
};

}  // namespace

std::u16string LevelLimitText(std::int32_t level) {
    return level == kUnlimitedLevel ? std::u16string(u"∞") : DecimalText(level);
}

TranslateResult TranslateText(SentenceAssembler& assembler, const RunControl& control,
                              std::u16string SourceText, OutputSink& OutBox,
                              TextSink& ProgressPanel, std::int32_t Level,
                              const YieldHook& yield_to_event_loop) {
    TextScan scan(assembler, control, std::move(SourceText), nullptr, OutBox, ProgressPanel, Level);
    return scan.Run(yield_to_event_loop);
}

TranslateResult TranslateText(SentenceAssembler& assembler, const RunControl& control,
                              const TextSupply& SourceText, OutputSink& OutBox,
                              TextSink& ProgressPanel, std::int32_t Level,
                              const YieldHook& yield_to_event_loop) {
    TextScan scan(assembler, control, std::u16string(), &SourceText, OutBox, ProgressPanel, Level);
    return scan.Run(yield_to_event_loop);
}

}  // namespace kivo::core
