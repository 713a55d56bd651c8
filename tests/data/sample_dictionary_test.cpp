// The dictionary shipped in data/: its file format, its entries and how ordinary English reads
// through it with the real engine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli/dictionary_check.h"
#include "engine/dictionary.h"
#include "engine/headword_index.h"
#include "engine/neu.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace {

constexpr char kDictionaryPath[] = KIVO_DATA_DIR "/kivo.dic";

// Binary mode hands the bytes over unchanged, which the CR LF checks depend on. A file that cannot
// be opened gives an empty string, so the caller tests for that first.
std::string ReadBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Utf8(const std::u16string& text) { return kivo::core::EncodeUtf8(text); }

// Loads the shipped dictionary into the global neu::DicTable, where the test bodies read it. A
// failed assertion in SetUp keeps the body from running on a table that did not load.
class SampleDictionaryTest : public testing::Test {
  protected:
    void SetUp() override {
        // kLeaveAbsent keeps a wrong path from leaving a new empty file behind.
        const kivo::core::LoadResult loaded = neu::LoadDictionary(
            kivo::core::DecodeUtf8(kDictionaryPath),
            [&](const std::u16string& prompt, const std::u16string&) { errors.push_back(prompt); },
            kivo::core::MissingFile::kLeaveAbsent);
        ASSERT_EQ(loaded, kivo::core::LoadResult::kLoaded);
        ASSERT_TRUE(errors.empty());
    }

    static std::int32_t LastRow() { return neu::DicTable.RowUpper(); }
    // At takes the column first, and column 1 holds the headword. A cell that is not there reads
    // as an empty string.
    static std::u16string Headword(std::int32_t row) {
        return std::u16string(neu::DicTable.At(1, row).value_or(u""));
    }

    std::vector<std::u16string> errors;
};

TEST_F(SampleDictionaryTest, FileIsCp932WithCrLfRowsAndAVersionHeader) {
    const std::string bytes = ReadBytes(kDictionaryPath);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_TRUE(bytes.ends_with("\r\n")) << "the last row ends with CR LF too";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (bytes[i] == '\r') {
            // For a CR in the last byte, i + 1 equals size(), where std::string yields a null
            // character, so the check fails without reading past the string.
            ASSERT_EQ(bytes[i + 1], '\n') << "bare CR at byte " << i;
        }
    }
    EXPECT_EQ(kivo::core::DecodeCp932(bytes).find(kivo::core::kReplacementCharacter),
              std::u16string::npos)
        << "every byte sequence is valid CP932";

    EXPECT_EQ(Utf8(neu::DictionaryVersion()), "Kivo標準辞書 Ver.1.0");
    EXPECT_GE(neu::DicTable.ColumnUpper(), 3) << "the header sets the table's width";
}

// Every headword reaches its own row, every class is 1 to 4, nothing was lost to quoting or
// decoding: whatever the checker would tell an author.
TEST_F(SampleDictionaryTest, TheDictionaryCheckerFindsNothing) {
    // Joined into one string so that a failure prints the warnings in full.
    std::string warnings;
    for (const kivo::cli::DictionaryWarning& warning :
         kivo::cli::CheckDictionary(neu::DefaultDictionary()))
        warnings += kivo::cli::FormatWarning("kivo.dic", warning);
    EXPECT_EQ(warnings, "");
}

TEST_F(SampleDictionaryTest, EveryEntryHasARenderingAndAllFourClassesAreUsed) {
    std::set<std::int32_t> classes_seen;
    for (std::int32_t row = 2; row <= LastRow(); ++row) {
        EXPECT_FALSE(neu::DicTable.At(2, row).value_or(u"").empty()) << Utf8(Headword(row));
        // A row without a class is recorded as 0, which is not in the expected set, so a single
        // such row fails the comparison below.
        classes_seen.insert(neu::DefaultDictionary().WordClass(row).value_or(0));
    }
    EXPECT_EQ(classes_seen, (std::set<std::int32_t>{1, 2, 3, 4}));
}

// The first letter compares with its case, so a capitalised word needs a row of its own.
TEST_F(SampleDictionaryTest, FrequentSentenceStartersHaveCapitalisedEntries) {
    const kivo::core::HeadwordIndex index(neu::DicTable);
    for (const std::u16string word : {u"The", u"A", u"An", u"I", u"It", u"This", u"That", u"We",
                                      u"You", u"He", u"She", u"They", u"In", u"There", u"What"}) {
        // The word is looked up with a space after it, as it would stand in a sentence, yet the
        // headword expected back has no space.
        const std::int32_t row = index.FindRow(word + u" ");
        // When no row is found an empty string is compared, so the failure message names the word
        // and Headword is not asked for row 0.
        EXPECT_EQ(row > 0 ? Headword(row) : u"", word) << Utf8(word);
    }
}

// Cuts at two CR LF pairs, which are 4 code units: in "A\r\n\r\nB" the gap is at 1 and the next
// start at 5, giving "A" and "B". What follows the last gap is added even when empty, so a
// trailing separator shows up as an empty sentence.
std::vector<std::u16string> SplitSentences(const std::u16string& output) {
    std::vector<std::u16string> sentences;
    std::size_t start = 0;
    for (std::size_t gap; (gap = output.find(u"\r\n\r\n", start)) != std::u16string::npos;
         start = gap + 4) {
        sentences.push_back(output.substr(start, gap - start));
    }
    sentences.push_back(output.substr(start));
    return sentences;
}

TEST_F(SampleDictionaryTest, OrdinaryEnglishTranslatesIntoSeveralSentences) {
    const std::u16string paragraphs[] = {
        u"The cat sat on the mat and looked out of the window. It was a cold morning, so my "
        u"mother made hot tea for all of us. After breakfast we walked to the station together, "
        u"but the train was late again. I think the old man with the big black dog was waiting "
        u"there too. When the train finally came, everyone cheered and ran to get a seat.",
        u"Most people want to live in a safe and happy place. They need food, water and a home "
        u"for their family. Some work in an office every day, while others grow rice or sell "
        u"fish at the market. Children go to school to learn how to read and write. In the "
        u"evening many families eat dinner together and talk about what happened during the day.",
    };
    for (const std::u16string& paragraph : paragraphs) {
        SCOPED_TRACE(Utf8(paragraph.substr(0, 40)));
        kivo::core::StringSink out;
        kivo::core::StringSink progress;
        // The stop flag is global, so it is reset before a run instead of trusting what was left
        // in it.
        neu::StopFlag.Request(kivo::core::StopRequest::kNone);
        EXPECT_EQ(neu::TranslateText(paragraph, out, progress, kivo::core::kUnlimitedLevel),
                  kivo::core::TranslateResult::kDone);

        const std::vector<std::u16string> sentences = SplitSentences(out.Text());
        // Both paragraphs hold five English sentences, so fewer pieces would mean that some were
        // lost or run together.
        EXPECT_GE(sentences.size(), 5u) << Utf8(out.Text());
        for (const std::u16string& sentence : sentences) EXPECT_FALSE(sentence.empty());
        // The progress count has to agree with the pieces found in the output: five sentences give
        // "TransLv: 5/∞", the sign standing for the unlimited level.
        EXPECT_EQ(Utf8(progress.Text()), "TransLv: " + std::to_string(sentences.size()) + "/∞");
    }
}

}  // namespace
