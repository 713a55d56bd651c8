#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/cached_headword_lookup.h"
#include "engine/linear_lookup.h"
#include "engine/translation.h"
#include "table/delimited_table.h"

namespace {

// Random dictionaries built to provoke disagreements: a small alphabet so headwords share
// prefixes and repeat, mixed case, blanks, dots and other separators inside headwords, empty
// headwords and rows without a headword at all, in random order. Every third seed uses a wide
// alphabet with Japanese letters, U+FFFF and U+0000 (which the index's key prefixes also use
// past a key's end); every fifth seed makes long stretches of rows that repeat a headword or
// alternate along one path, so that runs of matching rows reach far; every seventh begins most
// headwords with one long stem, so that keys are alike well past their first four characters.
class RandomDictionary {
  public:
    explicit RandomDictionary(std::uint32_t seed)
        : random_(seed),
          letters_(seed % 3 == 0 ? kWideAlphabet : std::u16string_view(u"abAB0")),
          long_runs_(seed % 5 == 0),
          long_stems_(seed % 7 == 0) {}

    kivo::core::Table MakeTable() { return MakeTable(long_runs_ ? Pick(20, 300) : Pick(1, 60)); }
    kivo::core::Table MakeTable(int rows) {
        kivo::core::Table table;
        table.Recreate(1, 3, 1, rows + 1);
        table.Store(1, 1, u"header");
        std::vector<std::u16string> headwords;
        for (int row = 2; row <= rows + 1; ++row) {
            headwords.push_back(NextHeadword(headwords));
            const int kind = Pick(0, 19);
            if (kind == 0) continue;  // no value
            table.Store(1, row, kind == 1 ? std::u16string() : headwords.back());
            table.Store(3, row, u"1");
        }
        return table;
    }

    std::u16string Text() {
        const std::u16string stem = long_stems_ && Pick(0, 1) == 0 ? u"abAbaB0Ab" : u"";
        return stem + Word(Pick(1, 8), true) + Word(Pick(0, 6), true);
    }

  private:
    static constexpr std::u16string_view kWideAlphabet{u"abcdefghijAB0ねこあいうえ\uFFFF\0", 21};

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // In a long-run dictionary most rows repeat the headword of one or two rows before.
    std::u16string NextHeadword(const std::vector<std::u16string>& earlier) {
        const std::size_t count = earlier.size();
        if (long_runs_ && count >= 2 && Pick(0, 9) != 0)
            return earlier[count - static_cast<std::size_t>(Pick(1, 2))];
        if (long_stems_ && Pick(0, 3) != 0) return u"aBabAb0ab" + Word(Pick(0, 3), true);
        return Word(Pick(1, 5), true);
    }

    std::u16string Word(int length, bool with_separators) {
        // Separators that sort before, between and after the word characters.
        static constexpr char16_t kSeparators[] = u" .'ね_";
        std::u16string word;
        for (int i = 0; i < length; ++i) {
            if (with_separators && i > 0 && Pick(0, 7) == 0)
                word.push_back(kSeparators[Pick(0, 4)]);
            else
                word.push_back(letters_[static_cast<std::size_t>(
                    Pick(0, static_cast<int>(letters_.size()) - 1))]);
        }
        return word;
    }

    std::mt19937 random_;
    std::u16string_view letters_;
    bool long_runs_;
    bool long_stems_;
};

TEST(HeadwordIndexProperty, AgreesWithTheLinearPassOnRandomDictionaries) {
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        RandomDictionary random(seed);
        const kivo::core::Table table = random.MakeTable();
        const kivo::core::HeadwordIndex index(table);
        for (int i = 0; i < 50; ++i) {
            const std::u16string text = random.Text();
            ASSERT_EQ(index.FindRow(text), kivo_test::LinearLookup(table, text))
                << "seed " << seed << ", text of " << text.size() << " characters";
        }
    }
}

// Large dictionaries: long runs of one headword and of headwords along one path, found by the
// next-row numbers rather than row by row.
TEST(HeadwordIndexProperty, LargeDictionariesAgree) {
    for (const std::uint32_t seed : {1u, 3u, 5u, 7u, 15u}) {
        RandomDictionary random(seed);
        const kivo::core::Table table = random.MakeTable(40000);
        const kivo::core::HeadwordIndex index(table);
        for (int i = 0; i < 150; ++i) {
            const std::u16string text = random.Text();
            ASSERT_EQ(index.FindRow(text), kivo_test::LinearLookup(table, text))
                << "seed " << seed << ", text of " << text.size() << " characters";
        }
    }
}

TEST(HeadwordIndexProperty, EveryTextPrefixOfEveryHeadwordAgrees) {
    // Texts cut from the headwords themselves hit exact matches and near misses.
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        RandomDictionary random(seed);
        const kivo::core::Table table = random.MakeTable();
        const kivo::core::HeadwordIndex index(table);
        for (std::int32_t row = 2; row <= table.RowUpper(); ++row) {
            const kivo::core::CellView headword = table.At(1, row);
            if (!headword || headword->empty()) continue;
            for (std::size_t length = 1; length <= headword->size() + 1; ++length) {
                const std::u16string text = std::u16string(headword->substr(0, length)) + u"b";
                ASSERT_EQ(index.FindRow(text), kivo_test::LinearLookup(table, text))
                    << "seed " << seed;
            }
        }
    }
}

TEST(HeadwordIndexProperty, LongHeadwordsAgree) {
    // Headwords far longer than a word, some alike for tens of thousands of characters, a long
    // one that a shorter one begins.
    const std::u16string a(70000, u'a');
    const std::vector<std::u16string> headwords = {
        u"c" + std::u16string(65534, u'y'),
        u"d" + std::u16string(65535, u'y'),
        u"e" + std::u16string(65536, u'y'),
        u"b" + a + u"b",
        u"b" + a + u"c",
        u"qrrrrs" + a,
        u"qrrrrt",
        u"x" + a,
        u"xa",
    };
    kivo::core::Table table;
    table.Recreate(1, 3, 1, static_cast<std::int32_t>(headwords.size()) + 1);
    for (std::size_t i = 0; i < headwords.size(); ++i)
        table.Store(1, static_cast<std::int32_t>(i) + 2, headwords[i]);
    const kivo::core::HeadwordIndex index(table);
    for (const std::u16string& headword : headwords) {
        for (const std::u16string& text :
             {headword, headword + u" b", headword.substr(0, headword.size() - 1) + u"z",
              headword.substr(0, 65536), headword.substr(0, 3)}) {
            ASSERT_EQ(index.FindRow(text), kivo_test::LinearLookup(table, text))
                << "text of " << text.size() << " characters";
        }
    }
}

}  // namespace

TEST(HeadwordIndexProperty, CachedLookupAgreesWhateverFollowsARepeatedWord) {
    // The same few words again and again, followed by different separators and words, so that
    // cached answers are reused where a headword with a blank or a dot could go on past them.
    // Some followers decide the row in their first two characters, some only later.
    static constexpr const char16_t* kFollowers[] = {
        u"",     u" ",   u".",   u"'",   u" a",  u".b",    u"ね", u" ab",
        u" a.b", u"  a", u". A", u"'b'", u" ね", u".\r\n", u"_b", u"_"};
    for (std::uint32_t seed = 1; seed <= 500; ++seed) {
        RandomDictionary random(seed);
        const kivo::core::Table table = random.MakeTable();
        const kivo::core::HeadwordIndex index(table);
        kivo::core::CachedHeadwordLookup lookup(index);
        std::vector<std::u16string> words;
        for (int i = 0; i < 4; ++i) words.push_back(random.Text().substr(0, 3));
        for (int i = 0; i < 200; ++i) {
            std::u16string word = words[static_cast<std::size_t>(i) % words.size()];
            std::size_t word_length = 0;
            while (word_length < word.size() && kivo::core::IsWordCharacter(word[word_length]))
                ++word_length;
            if (word_length == 0) continue;
            const std::u16string text =
                word.substr(0, word_length) +
                kFollowers[(static_cast<std::uint32_t>(i) / 4 + seed) % std::size(kFollowers)];
            std::size_t found_length = 0;
            const kivo::core::CachedHeadwordLookup::Found found =
                lookup.FindRow(text, found_length);
            ASSERT_EQ(found.row, kivo_test::LinearLookup(table, text))
                << "seed " << seed << ", pass " << i;
            ASSERT_EQ(found.headword_length, index.HeadwordLength(found.row));
            ASSERT_EQ(found_length, word_length);
        }
    }
}
