/*
 * Checks how words, added by row number, wait in one queue per word class until a sentence can be
 * made, and how the class itself is read from the dictionary. The fixture tests and the
 * parameterised cases feed rows to a fresh assembler and compare return values, collected text and
 * what stays queued. Each AddWord acts on what earlier calls left, so the order of rows is part of
 * every case. The last two tests go through the neu functions, which share one assembler, and each
 * uses up all the words it queues.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/test_dictionary.h"
#include "engine/translation.h"

namespace {

// Rows 2 to 8: cat, dog (class 1), with (2), fish, rice (3), eat (4), to (2). Each test has its
// own dictionary and queues.
class SentenceAssembler : public testing::Test {
  protected:
    SentenceAssembler() {
        dictionary.LoadText(
            kivo_test::DictionaryText({u"cat,ねこ,1", u"dog,いぬ,1", u"with,と,2", u"fish,さかな,3",
                                       u"rice,ごはん,3", u"eat,たべる,4", u"to,へ,2"}));
    }

    std::int32_t Length(std::int32_t word_class) const { return assembler.Length(word_class); }
    // The queue as positions, 0 the oldest entry; every position from the length on holds 0.
    std::int32_t At(std::int32_t word_class, std::size_t position) const {
        const auto at = static_cast<std::int32_t>(position);
        // The 0 past the end comes from this check, so Entry is asked only for positions below the
        // length.
        return at < Length(word_class) ? assembler.Entry(word_class, at) : 0;
    }
    std::vector<std::int32_t> Queue(std::int32_t word_class) const {
        std::vector<std::int32_t> queue;
        for (std::int32_t at = 0; at < Length(word_class); ++at)
            queue.push_back(assembler.Entry(word_class, at));
        return queue;
    }
    // Every call writes to the same sink, so the sentences of one test collect in `out`.
    std::int32_t AddWord(std::int32_t row) { return assembler.AddWord(row, out); }

    // Has to stay above the assembler, which is built from it: members are constructed in the
    // order they are declared. The rows are loaded afterwards, in the constructor's body.
    kivo::core::Dictionary dictionary;
    kivo::core::SentenceAssembler assembler{dictionary};
    kivo::core::StringSink out;
};

// `rows` and `results` run in step: results[i] is what AddWord returns for rows[i], 1 when that
// word completes a sentence and 0 otherwise.
struct AssemblyCase {
    const char* name;
    std::vector<std::int32_t> rows;
    std::vector<std::int32_t> results;
    std::u16string output;
    std::vector<std::vector<std::int32_t>> left;  // queues of classes 1 to 4 afterwards
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of its raw
// bytes.
void PrintTo(const AssemblyCase& c, std::ostream* os) { *os << c.name; }

// Rows 4 and 8 (class 2) queued, then `pairs` pairs of row 7 (class 4) and a class 2 row, 4 and 8
// in turn: each 7 makes a sentence of the oldest class 2 word, so the class 2 queue's front
// moves round its ring once every 100 sentences while a word stays queued behind it.
AssemblyCase FrontMovesRoundTheRing(int pairs) {
    AssemblyCase c{
        "FrontMovesRoundTheRingWithAWordQueued", {4, 8}, {0, 0}, u"", {{}, {4, 8}, {}, {}}};
    for (int pair = 0; pair < pairs; ++pair) {
        const bool with_row_4 = pair % 2 == 0;
        // The row put back is the one just used, so it never equals the newest entry and is not
        // dropped as a repeat. From {4, 8}, the first 7 takes 4 and leaves {8}; adding 4 then
        // gives {8, 4}.
        c.rows.insert(c.rows.end(), {7, with_row_4 ? 4 : 8});
        c.results.insert(c.results.end(), {1, 0});
        c.output += (pair == 0 ? u"" : u"\r\n\r\n") + std::u16string(with_row_4 ? u"と" : u"へ") +
                    u"たべる";
    }
    // Each pair swaps the two entries, so an odd count, such as 101, ends with 8 in front.
    if (pairs % 2 != 0) c.left[1] = {8, 4};
    return c;
}

// Adds the parameter to the fixture, so the cases use the same helpers and each starts with empty
// queues.
class AssemblyCases : public SentenceAssembler, public testing::WithParamInterface<AssemblyCase> {};

TEST_P(AssemblyCases, QueuesAndAssemblesInClassOrder) {
    const AssemblyCase& c = GetParam();
    std::vector<std::int32_t> results;
    for (const std::int32_t row : c.rows) results.push_back(AddWord(row));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(out.Text(), c.output);
    for (std::int32_t word_class = 1; word_class <= 4; ++word_class) {
        // `left` counts from 0 while classes count from 1, hence the shift by one.
        EXPECT_EQ(Queue(word_class), c.left[static_cast<std::size_t>(word_class) - 1])
            << "class " << word_class;
        // Positions from the length upward hold 0.
        for (std::size_t k = Queue(word_class).size(); k <= kivo::core::kQueueCapacity; ++k)
            EXPECT_EQ(At(word_class, k), 0);
    }
}

// In these cases a sentence comes once a class 4 word and a class 2 or 3 word are both queued,
// whichever arrives last. It takes at most two class 3 words, and a class 1 word only together
// with a class 2 word. In OldestClassOneWordFirst, rows 2, 3, 5, 7 give fish and eat while cat and
// dog wait; 4 and 7 then take cat, and dog stays.
INSTANTIATE_TEST_SUITE_P(
    AddWord, AssemblyCases,
    testing::Values(
        AssemblyCase{
            "AllFourClasses", {2, 4, 5, 7}, {0, 0, 0, 1}, u"ねことさかなたべる", {{}, {}, {}, {}}},
        AssemblyCase{
            "ClassOneWaitsForClassTwo", {2, 5, 7}, {0, 0, 1}, u"さかなたべる", {{2}, {}, {}, {}}},
        AssemblyCase{"SecondSentenceAfterBlankLine",
                     {2, 5, 7, 4, 7},
                     {0, 0, 1, 0, 1},
                     u"さかなたべる\r\n\r\nねことたべる",
                     {{}, {}, {}, {}}},
        AssemblyCase{"ExactlyTwoClassThreeWordsBothTaken",
                     {5, 6, 7},
                     {0, 0, 1},
                     u"さかなごはんたべる",
                     {{}, {}, {}, {}}},
        AssemblyCase{"TwoClassThreeWords",
                     {5, 6, 5, 7},
                     {0, 0, 0, 1},
                     u"さかなごはんたべる",
                     {{}, {}, {5}, {}}},
        AssemblyCase{
            "RepeatOfNewestEntryDropped", {7, 7, 5}, {0, 0, 1}, u"さかなたべる", {{}, {}, {}, {}}},
        AssemblyCase{"RepeatAcceptedAfterQueueEmptied",
                     {5, 7, 7},
                     {0, 1, 0},
                     u"さかなたべる",
                     {{}, {}, {}, {7}}},
        AssemblyCase{"LinkThenVerb", {4, 7}, {0, 1}, u"とたべる", {{}, {}, {}, {}}},
        AssemblyCase{"VerbThenLink", {7, 4}, {0, 1}, u"とたべる", {{}, {}, {}, {}}},
        AssemblyCase{"OldestClassOneWordFirst",
                     {2, 3, 5, 7, 4, 7},
                     {0, 0, 0, 1, 0, 1},
                     u"さかなたべる\r\n\r\nねことたべる",
                     {{3}, {}, {}, {}}},
        AssemblyCase{
            "OnlyNewestEntryCountsAsRepeat", {2, 3, 2}, {0, 0, 0}, u"", {{2, 3, 2}, {}, {}, {}}},
        FrontMovesRoundTheRing(101)),
    kivo_test::CaseName());

TEST_F(SentenceAssembler, FullQueueDropsTheWordAndKeepsItsEntries) {
    // Rows 2 and 3 alternate because a repeat of the newest entry would be dropped and the queue
    // would not fill.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(AddWord(i % 2 == 0 ? 2 : 3), 0);
    EXPECT_EQ(Length(1), 100);
    // The newest entry is 3, so row 2 is no repeat here: only the full queue can turn it away.
    EXPECT_EQ(AddWord(2), 0);
    EXPECT_EQ(Length(1), 100);
    EXPECT_EQ(At(1, 99), 3);
    EXPECT_EQ(At(1, 100), 0);
    // A full class 1 queue still gives its oldest word, and the freed place becomes 0.
    AddWord(4);
    AddWord(7);
    EXPECT_EQ(out.Text(), u"ねことたべる");
    EXPECT_EQ(Length(1), 99);
    EXPECT_EQ(At(1, 0), 3);
    EXPECT_EQ(At(1, 99), 0);
}

// The text is put in before the assembler has made any sentence, and the blank line still appears,
// so the separator cannot come from a count of sentences.
TEST_F(SentenceAssembler, SeparatorDependsOnlyOnWhetherTheBoxHoldsText) {
    out.SetText(u"about text");
    AddWord(4);
    AddWord(7);
    EXPECT_EQ(out.Text(), u"about text\r\n\r\nとたべる");
}

// The word class column: blanks around the digits are allowed, anything else drops the word.
TEST(WordClass, OnlyDigitsOneToFourAreAClass) {
    kivo::core::Dictionary dictionary;
    dictionary.LoadText(kivo_test::DictionaryText(
        {u"a,x,3", u"b,x, 2 ", u"c,x,004", u"d,x,0", u"e,x,5", u"f,x,", u"g,x", u"h,x,+1",
         u"i,x,1.0", u"j,x,１", u"k,x,\t1", u"l,x,99999999999999999999", u"m,x,10", u"n,x,11"}));
    // Entry i belongs to row i + 2, as row 1 is the header. Leading zeros are accepted, so 004 is
    // class 4, but a tab is not a blank, a full-width digit is not a digit, and 10 and 11 are not
    // cut to their first digit.
    const std::vector<std::optional<std::int32_t>> expected = {3,
                                                               2,
                                                               4,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt,
                                                               std::nullopt};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(dictionary.WordClass(static_cast<std::int32_t>(i) + 2), expected[i])
            << "row " << i + 2;
}

TEST(WordClass, WordWithoutClassChangesNothing) {
    kivo::core::Dictionary dictionary;
    dictionary.LoadText(kivo_test::DictionaryText({u"with,と,2", u"bad,だめ,7", u"eat,たべる,4"}));
    kivo::core::SentenceAssembler assembler(dictionary);
    kivo::core::StringSink out;
    EXPECT_EQ(assembler.AddWord(3, out), 0);
    for (std::int32_t word_class = 1; word_class <= kivo::core::kWordClasses; ++word_class)
        EXPECT_EQ(assembler.Length(word_class), 0) << word_class;
    EXPECT_EQ(assembler.AddWord(2, out), 0);
    // The same classless word again, now with row 2 waiting: that entry has to survive for the
    // next call to complete the sentence.
    EXPECT_EQ(assembler.AddWord(3, out), 0);
    EXPECT_EQ(assembler.AddWord(4, out), 1);
    EXPECT_EQ(out.Text(), u"とたべる");
}

// The thin AddWord works on one assembler over the default dictionary.
TEST(WordClass, ThinAddWordUsesTheDefaultDictionary) {
    kivo_test::UseDictionary({u"with,と,2", u"eat,たべる,4"});
    kivo::core::StringSink out;
    EXPECT_EQ(neu::AddWord(2, out), 0);
    EXPECT_EQ(neu::AddWord(3, out), 1);
    EXPECT_EQ(out.Text(), u"とたべる");
}

// A run and the thin AddWord work on the same queues: what a run leaves queued, AddWord goes on
// from.
TEST(WordClass, ThinAddWordGoesOnFromTheQueuesARunLeft) {
    kivo_test::UseDictionary({u"cat,ねこ,1", u"with,と,2", u"eat,たべる,4"});
    kivo::core::StringSink out, progress;
    // The only word is of class 1, which makes no sentence by itself, so the run reports nothing
    // translated yet leaves cat queued. The final text begins with its rendering, which shows that
    // the entry was kept.
    ASSERT_EQ(neu::TranslateText(u"cat", out, progress, 5),
              kivo::core::TranslateResult::kNothingTranslated);
    EXPECT_EQ(neu::AddWord(3, out), 0);
    EXPECT_EQ(neu::AddWord(4, out), 1);
    EXPECT_EQ(out.Text(), u"ねことたべる");
}

}  // namespace
