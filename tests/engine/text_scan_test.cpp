#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "engine/decimal_text.h"
#include "engine/dictionary.h"
#include "engine/headword_index.h"
#include "engine/linear_lookup.h"
#include "engine/neu.h"
#include "engine/test_dictionary.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "engine/word_characters.h"

namespace {

// Rows 2 to 11: i, in, ink, is, cat, e.g., sleep, thank you, you, zz; the header's first cell
// is "test".
void UseScanDictionary() {
    kivo_test::UseDictionary({u"i,わたし,1", u"in,なかで,2", u"ink,インク,3", u"is,です,4",
                              u"cat,ねこ,1", u"e.g.,たとえば,2", u"sleep,ねむる,4",
                              u"thank you,ありがとう,3", u"you,きみ,3", u"zz,ずず,1"});
}

struct LookupCase {
    std::u16string text;
    std::int32_t found_row;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << kivo::core::EncodeUtf8(c.text) << " -> " << c.found_row;
}

class Lookup : public testing::TestWithParam<LookupCase> {
  protected:
    void SetUp() override { UseScanDictionary(); }
};

TEST_P(Lookup, FindsTheLastRowOfTheFirstMatchingRun) {
    EXPECT_EQ(neu::DefaultDictionary().Index().FindRow(GetParam().text), GetParam().found_row);
    EXPECT_EQ(kivo_test::LinearLookup(neu::DicTable, GetParam().text), GetParam().found_row);
}

INSTANTIATE_TEST_SUITE_P(TranslateText, Lookup,
                         testing::Values(LookupCase{u"ink,", 4}, LookupCase{u"inside", 3},
                                         LookupCase{u"island", 2}, LookupCase{u"Ink", 0},
                                         LookupCase{u"iNK", 4}, LookupCase{u"sleeping", 8},
                                         LookupCase{u"this", 0}, LookupCase{u"e.g.cat", 7},
                                         LookupCase{u"e.g", 0}, LookupCase{u"test", 0},
                                         LookupCase{u"thank you!", 9}, LookupCase{u"thank", 0},
                                         LookupCase{u"youth", 10}, LookupCase{u"zZ", 11}));

class Scan : public testing::Test {
  protected:
    void SetUp() override {
        UseScanDictionary();
        neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    }

    // Runs with a yield hook that records the progress panel's text at every scan step.
    kivo::core::TranslateResult Run(const std::u16string& text, std::int32_t level,
                                    kivo::core::YieldHook extra = {}) {
        return neu::TranslateText(text, out, progress, level, [&] {
            ++steps;
            if (extra) extra();
        });
    }

    kivo::core::StringSink out;
    kivo::core::StringSink progress{u"before"};
    int steps = 0;
};

TEST_F(Scan, WholeRunGluesWordsInClassOrder) {
    std::vector<std::u16string> progress_texts;
    neu::TranslateText(u"cat in ink, sleep.", out, progress, 5, [&] {
        if (progress_texts.empty() || progress_texts.back() != progress.Text())
            progress_texts.push_back(progress.Text());
    });
    EXPECT_EQ(out.Text(), u"ねこなかでインクねむる");
    EXPECT_EQ(progress_texts,
              (std::vector<std::u16string>{u"before", u"TransLv: 0/5", u"TransLv: 1/5"}));
}

// The panel counts every sentence, past every power of ten.
TEST_F(Scan, TheProgressCountsEverySentence) {
    std::u16string text;
    for (int i = 0; i < 1005; ++i) text += u"you sleep. ";
    std::vector<std::u16string> progress_texts;
    Run(text, kivo::core::kUnlimitedLevel, [&] {
        if (progress_texts.empty() || progress_texts.back() != progress.Text())
            progress_texts.push_back(progress.Text());
    });
    std::vector<std::u16string> expected{u"before"};
    for (int count = 0; count <= 1005; ++count)
        expected.push_back(u"TransLv: " + kivo::core::DecimalText(count) + u"/∞");
    EXPECT_EQ(progress_texts, expected);
}

struct RunCase {
    const char* name;
    std::u16string text;
    std::int32_t level;
    kivo::core::TranslateResult result;
    std::u16string output;
    std::u16string progress;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

constexpr kivo::core::TranslateResult kDone = kivo::core::TranslateResult::kDone;
constexpr kivo::core::TranslateResult kNothing = kivo::core::TranslateResult::kNothingTranslated;

class Runs : public Scan, public testing::WithParamInterface<RunCase> {};

TEST_P(Runs, EndWithTheirResultCode) {
    const RunCase& c = GetParam();
    EXPECT_EQ(Run(c.text, c.level), c.result);
    EXPECT_EQ(out.Text(), c.output);
    EXPECT_EQ(progress.Text(), c.progress);
}

INSTANTIATE_TEST_SUITE_P(
    TranslateText, Runs,
    testing::Values(
        RunCase{"TextRunsOutAfterASentence", u"cat in ink, sleep.", 5, kDone,
                u"ねこなかでインクねむる", u"TransLv: 1/5"},
        RunCase{"LevelReachedStopsTheScan", u"cat in ink, sleep. cat in ink, sleep.", 1, kDone,
                u"ねこなかでインクねむる", u"TransLv: 1/1"},
        RunCase{"UnlimitedLevel", u"cat in ink, sleep. cat in ink, sleep.", 21, kDone,
                u"ねこなかでインクねむる\r\n\r\nねこなかでインクねむる", u"TransLv: 2/∞"},
        RunCase{"EmptyText", u"", 5, kNothing, u"", u"before"},
        RunCase{"SpacesOnly", u"     ", 5, kNothing, u"", u"before"},
        RunCase{"PunctuationOnly", u".,;!\r\n", 5, kNothing, u"", u"before"},
        RunCase{"MatchesButNoSentence", u"cat", 5, kNothing, u"", u"TransLv: 0/5"},
        RunCase{"JapaneseIsSeparators", u"ねこcatと　in，ink sleep", 20, kDone,
                u"ねこなかでインクねむる", u"TransLv: 1/20"},
        // ink is found in "inkpot"; the cut leaves "kpot", which the scan drops as the word's rest.
        RunCase{"CutDropsTheRestOfTheWord", u"inkpot cat sleep", 5, kDone, u"インクねむる",
                u"TransLv: 1/5"},
        // "e.g." leaves ".cat": the dot is a separator of its own, then cat is looked up.
        RunCase{"HeadwordEndingInSeparator", u"e.g.cat sleep", 5, kDone, u"ねこたとえばねむる",
                u"TransLv: 1/5"},
        // "don" matches nothing, the apostrophe is dropped, and "t" is a word of its own.
        RunCase{"ApostropheSplitsWords", u"don't in sleep", 5, kDone, u"なかでねむる",
                u"TransLv: 1/5"},
        // The phrase's "you" is not looked up again: it would add きみ to the sentence.
        RunCase{"PhraseWordsAreNotTranslatedAgain", u"thank you sleep", 5, kDone,
                u"ありがとうねむる", u"TransLv: 1/5"},
        // An unmatched word is dropped whole: "cat" inside it is never looked up.
        RunCase{"UnmatchedWordNeverMatchesInsideItself", u"bobcat in sleep", 5, kDone,
                u"なかでねむる", u"TransLv: 1/5"},
        // The header row is never an entry, whatever its first cell.
        RunCase{"HeaderIsNeverMatched", u"test in sleep", 5, kDone, u"なかでねむる",
                u"TransLv: 1/5"}),
    kivo_test::CaseName());

TEST_F(Scan, EverySeparatorOtherThanASpaceCostsOneStep) {
    Run(u"  \r\n.,", 5);
    // One step per CR, LF, dot and comma, and the step that finds the text used up.
    EXPECT_EQ(steps, 5);
}

TEST_F(Scan, ReachedLevelEndsTheScanBeforeTheNextWord) {
    // The step after the sentence stops at the level test: the trailing "cat" is never looked up.
    Run(u"cat in ink, sleep. cat", 1);
    const int steps_to_first_sentence = steps;
    steps = 0;
    Run(u"cat in ink, sleep", 1);
    EXPECT_EQ(steps_to_first_sentence, steps);
}

TEST_F(Scan, CancelKeepsSentencesAndReturnsMinusTwo) {
    int yields = 0;
    const std::u16string text = u"cat in ink, sleep. in sleep. in sleep.";
    const kivo::core::TranslateResult result = Run(text, 21, [&] {
        // the step after the first sentence's "."
        if (++yields == 7) neu::StopFlag.Request(kivo::core::StopRequest::kCancel);
    });
    EXPECT_EQ(result, kivo::core::TranslateResult::kCancelled);
    EXPECT_EQ(out.Text(), u"ねこなかでインクねむる");
}

TEST_F(Scan, CancelIsReadAfterTheLevelAndEmptyTextTests) {
    // The flag is set in the yield of the step that finds the text used up: the run ends normally.
    const std::u16string text = u"in sleep";
    Run(text, 21);
    const int steps_of_full_run = steps;
    steps = 0;
    EXPECT_EQ(Run(text, 21,
                  [&] {
                      if (steps == steps_of_full_run)
                          neu::StopFlag.Request(kivo::core::StopRequest::kCancel);
                  }),
              kivo::core::TranslateResult::kDone);
    EXPECT_EQ(out.Text(), u"なかでねむる\r\n\r\nなかでねむる");
}

TEST_F(Scan, ClosingWindowEndsTheRunWithZeroAndNoFurtherWrites) {
    std::u16string output_at_close;
    const kivo::core::TranslateResult result = Run(u"in sleep in sleep in sleep", 21, [&] {
        if (steps == 6) {
            neu::StopFlag.Request(kivo::core::StopRequest::kClosing);
            output_at_close = out.Text();
        }
    });
    EXPECT_EQ(result, kivo::core::TranslateResult::kDone);
    EXPECT_EQ(out.Text(), output_at_close);
}

TEST_F(Scan, QueuesAreEmptiedAtTheStartOfEveryRun) {
    Run(u"cat in", 5);  // leaves class 1 and class 2 words queued
    out.SetText(u"");
    EXPECT_EQ(Run(u"sleep", 5), kivo::core::TranslateResult::kNothingTranslated);
    EXPECT_EQ(out.Text(), u"");
}

TEST_F(Scan, SourceTextIsNotChanged) {
    const std::u16string source = u"cat in ink, sleep.";
    neu::TranslateText(source, out, progress, 5);
    EXPECT_EQ(source, u"cat in ink, sleep.");
}

TEST(ScanHeaderOnly, NoEntriesMeansNothingTranslated) {
    neu::DefaultDictionary().LoadText(u"version only\r\n");
    kivo::core::StringSink out, progress;
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    EXPECT_EQ(neu::TranslateText(u"cat in ink, sleep.", out, progress, 5),
              kivo::core::TranslateResult::kNothingTranslated);
}

TEST(ScanRowsWithoutHeadword, EmptyHeadwordsNeverMatchAndEndARun) {
    // Row 3 (an empty line) sits between "i" and "in": "in" can never extend the run from "i".
    kivo_test::UseDictionary({u"i,わたし,1", u"", u"in,なかで,2", u",から,2"});
    EXPECT_EQ(neu::DefaultDictionary().Index().FindRow(u"in"), 2);
    EXPECT_EQ(kivo_test::LinearLookup(neu::DicTable, u"in"), 2);
}

// The scan as plainly as it can be written: every word looked up row by row, the cut after the
// headword, the rest of the word dropped. Its output is what the engine must give.
std::u16string PlainScanOutput(const kivo::core::Dictionary& dictionary, std::u16string_view text) {
    kivo::core::SentenceAssembler assembler(dictionary);
    kivo::core::StringSink out;
    for (std::size_t at = 0; at < text.size();) {
        if (!kivo::core::IsWordCharacter(text[at])) {
            ++at;
            continue;
        }
        const std::int32_t row = kivo_test::LinearLookup(dictionary.Table(), text.substr(at));
        if (row != 0) {
            assembler.AddWord(row, out);
            at += dictionary.Table().Find(1, row)->size() - 1;
        }
        while (at < text.size() && kivo::core::IsWordCharacter(text[at])) ++at;
    }
    return out.Text();
}

// Random dictionaries and long texts that repeat a few words in changing case, around the
// lengths where the engine's per-run cache changes how it keys a word (8, 16 characters), and
// with phrases whose headwords go on past a word.
class RandomScan {
  public:
    explicit RandomScan(std::uint32_t seed) : random_(seed) {
        for (int i = 0; i < 12; ++i) words_.push_back(Word());
    }

    std::u16string DictionaryText() {
        std::u16string text = u"test,rendering,class\r\n";
        for (int row = Pick(1, 40); row > 0; --row) {
            std::u16string headword = AnyWord();
            headword.resize(static_cast<std::size_t>(Pick(1, static_cast<int>(headword.size()))));
            if (Pick(0, 3) == 0) headword += (Pick(0, 1) == 0 ? u" " : u".") + Word();
            text += headword + u",r" + kivo::core::DecimalText(row) + u"," +
                    kivo::core::DecimalText(Pick(1, 4)) + u"\r\n";
        }
        return text;
    }

    std::u16string Text() {
        static constexpr std::u16string_view kSeparators[] = {u" ",  u" ",    u".",
                                                              u", ", u"\r\n", u"'"};
        std::u16string text;
        for (int i = 0; i < 400; ++i) {
            std::u16string word = AnyWord();
            for (char16_t& c : word)
                if (Pick(0, 5) == 0) c = static_cast<char16_t>(c ^ 0x20);  // flip the case
            text += word;
            text += kSeparators[Pick(0, 5)];
        }
        return text;
    }

  private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    const std::u16string& AnyWord() {
        return words_[static_cast<std::size_t>(Pick(0, static_cast<int>(words_.size()) - 1))];
    }

    std::u16string Word() {
        static constexpr int kLengths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 20};
        std::u16string word;
        for (int i = kLengths[Pick(0, 9)]; i > 0; --i)
            word += static_cast<char16_t>(u'a' + Pick(0, 2));
        return word;
    }

    std::mt19937 random_;
    std::vector<std::u16string> words_;
};

// Hands out `text` in pieces of the given sizes, in turn, and counts the pieces taken and the
// most text the run held.
class PieceSupply {
  public:
    PieceSupply(std::u16string_view text, std::vector<std::size_t> sizes)
        : text_(text), sizes_(std::move(sizes)) {}

    kivo::core::TextSupply Supply() {
        return [this](std::u16string& text) {
            if (at_ == text_.size()) return false;
            const std::size_t size = sizes_[taken_++ % sizes_.size()];
            text += text_.substr(at_, size);
            at_ = std::min(at_ + size, text_.size());
            longest_text_ = std::max(longest_text_, text.size());
            return true;
        };
    }
    std::size_t Taken() const { return taken_; }
    // The most text the run held at once, its newest piece included.
    std::size_t LongestText() const { return longest_text_; }

  private:
    std::u16string_view text_;
    std::vector<std::size_t> sizes_;
    std::size_t at_ = 0;
    std::size_t taken_ = 0;
    std::size_t longest_text_ = 0;
};

struct RunOutcome {
    kivo::core::TranslateResult result;
    std::u16string out;
    std::u16string progress;
    bool operator==(const RunOutcome&) const = default;
};

void PrintTo(const RunOutcome& outcome, std::ostream* os) {
    *os << static_cast<int>(outcome.result) << " " << kivo::core::EncodeUtf8(outcome.out) << " / "
        << kivo::core::EncodeUtf8(outcome.progress);
}

// A run over a whole text or over a supply of its pieces.
template <typename Source>
RunOutcome Translated(const kivo::core::Dictionary& dictionary, const Source& source,
                      std::int32_t level) {
    kivo::core::StringSink out, progress;
    kivo::core::RunControl control;
    kivo::core::SentenceAssembler assembler(dictionary);
    const kivo::core::TranslateResult result =
        kivo::core::TranslateText(assembler, control, source, out, progress, level);
    return {result, out.Text(), progress.Text()};
}

RunOutcome RunWhole(const kivo::core::Dictionary& dictionary, const std::u16string& text,
                    std::int32_t level) {
    return Translated(dictionary, text, level);
}

RunOutcome RunInPieces(const kivo::core::Dictionary& dictionary, PieceSupply& pieces,
                       std::int32_t level) {
    return Translated(dictionary, pieces.Supply(), level);
}

// The whole text against the plain scan; and the same text handed out in pieces, cut anywhere
// (inside words, inside phrases, between a word and the characters that decide its row, inside a
// CR LF), against the whole text, at levels that end a run early too.
TEST(ScanProperty, AgreesWithThePlainScanOnRandomDictionariesAndTexts) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        RandomScan random(seed);
        kivo::core::Dictionary dictionary;
        dictionary.LoadText(random.DictionaryText());
        const std::u16string text = random.Text();
        const RunOutcome whole = RunWhole(dictionary, text, kivo::core::kUnlimitedLevel);
        ASSERT_EQ(whole.out, PlainScanOutput(dictionary, text)) << "seed " << seed;

        std::mt19937 pick(seed);
        std::vector<std::size_t> sizes;
        for (int i = 0; i < 7; ++i)
            sizes.push_back(std::uniform_int_distribution<std::size_t>(seed % 3, 40)(pick));
        for (const std::int32_t level : {kivo::core::kUnlimitedLevel, 1, 5}) {
            PieceSupply pieces(text, sizes);
            ASSERT_EQ(RunInPieces(dictionary, pieces, level), RunWhole(dictionary, text, level))
                << "seed " << seed << ", level " << level;
        }
    }
}

// Every place where a text can be cut in two: the phrases ("e.g.", "thank you") and the words they
// end in, the words after a cut that the cut drops, and the words that end a text.
TEST_F(Scan, ATextCutInTwoAnywhereGivesWhatTheWholeTextGives) {
    const std::u16string text =
        u"thank youcatinkink sleep, e.g.catin you is thank yo is. thank you\r\ni e.g cat is thank "
        u"you";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        PieceSupply pieces(text, {cut, text.size()});
        ASSERT_EQ(RunInPieces(neu::DefaultDictionary(), pieces, kivo::core::kUnlimitedLevel),
                  RunWhole(neu::DefaultDictionary(), text, kivo::core::kUnlimitedLevel))
            << "cut at " << cut;
    }
}

TEST_F(Scan, WordsAndPhrasesLongerThanEveryPieceAreReadWhole) {
    kivo_test::UseDictionary({u"cat,ねこ,4", u"i,わたし,2",
                              std::u16string(u"i") + std::u16string(300, u'x') + u" love,あい,3"});
    const std::u16string text = std::u16string(100000, u'c') + u" i" + std::u16string(300, u'x') +
                                u" love cat i" + std::u16string(300, u'x') + u" cat";
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        PieceSupply pieces(text, {size});
        EXPECT_EQ(RunInPieces(neu::DefaultDictionary(), pieces, kivo::core::kUnlimitedLevel),
                  RunWhole(neu::DefaultDictionary(), text, kivo::core::kUnlimitedLevel))
            << size;
    }
}

// A word longer than every headword is decided by what the lookahead shows, and dropped as it is
// read: the run never holds it whole, however long it is.
TEST_F(Scan, AWordLongerThanWhatWasReadIsDroppedAsItIsRead) {
    const std::u16string text = u"you " + std::u16string(200000, u'c') + u" sleep";
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}}) {
        PieceSupply pieces(text, {size});
        EXPECT_EQ(RunInPieces(neu::DefaultDictionary(), pieces, kivo::core::kUnlimitedLevel).out,
                  u"きみねむる")
            << size;
        EXPECT_LT(pieces.LongestText(), 3 * size + 100) << size;
    }
}

// A headword longer than a piece makes every step look that far ahead: the text is read in rounds
// that double what is not yet scanned, not one piece per round, so the run takes few more steps
// than over the whole text.
TEST_F(Scan, ALongLookaheadIsReadInFewRounds) {
    kivo_test::UseDictionary({u"you,きみ,3", u"sleep,ねむる,4",
                              std::u16string(u"q") + std::u16string(1000, u'x') + u",q,1"});
    std::u16string text;
    for (int i = 0; i < 500; ++i) text += u"you sleep. ";
    Run(text, kivo::core::kUnlimitedLevel);
    const int whole_steps = std::exchange(steps, 0);
    const std::u16string whole_out = out.Text();
    PieceSupply pieces(text, {1});
    kivo::core::StringSink pieces_out;
    neu::TranslateText(pieces.Supply(), pieces_out, progress, kivo::core::kUnlimitedLevel,
                       [&] { ++steps; });
    EXPECT_EQ(pieces_out.Text(), whole_out);
    EXPECT_LT(steps, whole_steps + 100) << whole_steps;
}

TEST_F(Scan, APieceWiseRunReadsNoFurtherThanItsLevelTakesIt) {
    std::u16string text;
    for (int i = 0; i < 1000; ++i) text += u"you sleep. ";
    PieceSupply pieces(text, {11});
    const RunOutcome outcome = RunInPieces(neu::DefaultDictionary(), pieces, 2);
    EXPECT_EQ(outcome, RunWhole(neu::DefaultDictionary(), text, 2));
    EXPECT_EQ(outcome.out, u"きみねむる\r\n\r\nきみねむる");
    EXPECT_LT(pieces.Taken(), 10u);
}

TEST_F(Scan, AnEmptySupplyTranslatesNothing) {
    PieceSupply pieces(u"", {1});
    EXPECT_EQ(RunInPieces(neu::DefaultDictionary(), pieces, 3).result,
              kivo::core::TranslateResult::kNothingTranslated);
}

}  // namespace
