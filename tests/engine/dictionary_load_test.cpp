/*
 * Writes small dictionary files into a scratch folder, loads them through the engine and checks
 * the resulting table, the error boxes and the files left on disk. Most tests go through the
 * fixture's Write and Load. The loaded dictionary is global: neu::LoadDictionary fills it, and
 * neu::DicTable and neu::DefaultDictionary() read it back, so a test has to load before it looks
 * at rows. Error boxes are collected in the fixture instead of being shown. One test calls the
 * dictionary's own Load to see the failure reason, which the box does not carry.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr kivo::core::LoadResult kLoaded = kivo::core::LoadResult::kLoaded;
constexpr kivo::core::LoadResult kFailed = kivo::core::LoadResult::kFailed;

class LoadDictionaryTest : public testing::Test {
  protected:
    // One test changes the working directory, which belongs to the whole process. TearDown goes
    // back before the fixture's members are destroyed, so the process is no longer inside the
    // scratch folder at that point.
    void SetUp() override { original_directory = fs::current_path(); }
    void TearDown() override { fs::current_path(original_directory); }

    // Returns the full path in UTF-16, the form Load takes, so that the two calls can be nested.
    std::u16string Write(const std::string& name, const std::string& bytes) {
        scratch.Write(name, bytes);
        return Path(name);
    }
    std::u16string Path(const std::string& name) const {
        return kivo::core::DecodeUtf8((folder / name).string());
    }

    // By default a missing file is created, so a test that wants the disk left alone has to pass
    // kLeaveAbsent. Boxes add up over several loads until a test clears them.
    kivo::core::LoadResult Load(
        const std::u16string& path,
        kivo::core::MissingFile missing = kivo::core::MissingFile::kCreateEmpty) {
        return neu::LoadDictionary(
            path,
            [&](const std::u16string& prompt, const std::u16string& title) {
                // Title and prompt are kept as one string, so comparing the whole vector checks
                // both texts and the number of boxes at once.
                boxes.push_back(title + u"|" + prompt);
            },
            missing);
    }
    // The path appears in the box exactly as it was passed to Load, relative or absolute, so the
    // same string has to be given here.
    std::u16string ErrorBoxFor(const std::u16string& path) const {
        return u"エラー|" + path + u"\r\n有効な翻訳辞書データが見つかりません．";
    }

    fs::path original_directory;
    kivo_test::ScratchFolder scratch{"kivo-load"};
    // A reference into scratch, so it has to stay declared after it: members are initialised in
    // the order of declaration.
    const fs::path& folder = scratch.path();
    std::vector<std::u16string> boxes;
};

TEST_F(LoadDictionaryTest, DecodesCp932AndKeepsRowsAsRead) {
    // "辞書 v1" header; ねこ in Shift-JIS; 0x5C is a backslash; NEC ① (87 40); IBM 纊 (ED 40).
    const std::u16string path =
        Write("kivo.dic",
              "\x8e\xab\x8f\x91 v1,r,c\r\ncat,\x82\xcb\x82\xb1,1\r\nyen,a\\b,3\r\n"
              "one,\x87\x40\xed\x40,2\r\n");
    ASSERT_EQ(Load(path), kLoaded);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(neu::DictionaryVersion(), u"辞書 v1");
    // At takes the column first, then the row, both counted from 1 with the header as row 1. This
    // is the rendering of cat.
    EXPECT_EQ(neu::DicTable.At(2, 2), kivo::core::Cell(u"ねこ"));
    EXPECT_EQ(neu::DicTable.At(2, 3), kivo::core::Cell(u"a\\b"));
    EXPECT_EQ(neu::DicTable.At(2, 4), kivo::core::Cell(u"①纊"));
    EXPECT_EQ(neu::DicTable.RowUpper(), 4);
}

TEST_F(LoadDictionaryTest, InvalidBytesBecomeReplacementCharacters) {
    // A lead byte before a comma must not swallow the comma; 0xFF and a lone trailing lead byte.
    const std::u16string path = Write("kivo.dic", "v\xff,r,c\r\ncat,\x82,1\r\nend,x,\x81");
    ASSERT_EQ(Load(path), kLoaded);
    EXPECT_EQ(neu::DictionaryVersion(), u"v\uFFFD");
    EXPECT_EQ(neu::DicTable.At(2, 2), kivo::core::Cell(u"\uFFFD"));
    // Had the lead byte 0x82 taken the comma with it, the row would have one field fewer and the 1
    // would not be in column 3.
    EXPECT_EQ(neu::DicTable.At(3, 2), kivo::core::Cell(u"1"));
    EXPECT_EQ(neu::DicTable.At(3, 3), kivo::core::Cell(u"\uFFFD"));
}

TEST_F(LoadDictionaryTest, MissingFileIsCreatedEmptyAndReported) {
    const std::u16string path = Path("kivo.dic");
    // The load fails although the file now exists, because a file just created holds no
    // dictionary.
    EXPECT_EQ(Load(path), kFailed);
    EXPECT_EQ(boxes, std::vector<std::u16string>{ErrorBoxFor(path)});
    ASSERT_TRUE(fs::exists(folder / "kivo.dic"));
    EXPECT_EQ(fs::file_size(folder / "kivo.dic"), 0u);
}

TEST_F(LoadDictionaryTest, MissingFileIsLeftAbsentWhenAsked) {
    const std::u16string path = Path("kivo.dic");
    EXPECT_EQ(Load(path, kivo::core::MissingFile::kLeaveAbsent), kFailed);
    EXPECT_EQ(boxes, std::vector<std::u16string>{ErrorBoxFor(path)});
    EXPECT_FALSE(fs::exists(folder / "kivo.dic"));
}

TEST_F(LoadDictionaryTest, ADanglingLinkIsReportedAndNothingIsCreatedWhereItPoints) {
    fs::create_symlink(folder / "elsewhere" / "target.dic", folder / "kivo.dic");
    // The folder the link points into is made to exist, so that a file could be created through
    // the link. Without it the creation would fail anyway and the check below would prove nothing.
    fs::create_directory(folder / "elsewhere");
    const std::u16string path = Path("kivo.dic");
    EXPECT_EQ(Load(path), kFailed);
    EXPECT_EQ(boxes, std::vector<std::u16string>{ErrorBoxFor(path)});
    EXPECT_FALSE(fs::exists(folder / "elsewhere" / "target.dic"));
    // is_symlink looks at the link itself, so this also shows that it was not replaced by a
    // regular file.
    EXPECT_TRUE(fs::is_symlink(folder / "kivo.dic"));
}

TEST_F(LoadDictionaryTest, PromptShowsTheNameAsPassed) {
    // Changes into the scratch folder so that a bare file name can be loaded, and the box can be
    // seen to show that name and not a full path.
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    EXPECT_EQ(Load(u"kivo.dic"), kFailed);
    EXPECT_EQ(boxes, std::vector<std::u16string>{ErrorBoxFor(u"kivo.dic")});
    EXPECT_TRUE(fs::exists(folder / "kivo.dic"));
}

TEST_F(LoadDictionaryTest, UnreadableFilesFailWithTheBox) {
    const std::u16string empty = Write("empty.dic", "");
    fs::create_directory(folder / "folder.dic");
    // Opening a pipe for reading normally waits until something opens it for writing, and nothing
    // does here.
    ASSERT_EQ(::mkfifo((folder / "pipe.dic").c_str(), 0600), 0);  // must not block the load
    for (const std::u16string& path : {empty, Path("folder.dic"), Path("pipe.dic")}) {
        // Cleared for each path, because exactly one box is expected from each load.
        boxes.clear();
        EXPECT_EQ(Load(path), kFailed);
        EXPECT_EQ(boxes, std::vector<std::u16string>{ErrorBoxFor(path)});
    }
    EXPECT_EQ(fs::file_size(folder / "empty.dic"), 0u);
}

// One file content and what it should load as. The columns and rows are the table's upper bounds,
// so rows includes the header.
struct ShapeCase {
    const char* name;
    std::string bytes;
    std::u16string version;
    std::int32_t columns;
    std::int32_t rows;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class DictionaryShape : public LoadDictionaryTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(DictionaryShape, LoadsAnyNonEmptyText) {
    ASSERT_EQ(Load(Write("kivo.dic", GetParam().bytes)), kLoaded);
    EXPECT_EQ(neu::DictionaryVersion(), GetParam().version);
    EXPECT_EQ(neu::DicTable.ColumnUpper(), GetParam().columns);
    EXPECT_EQ(neu::DicTable.RowUpper(), GetParam().rows);
}

// Row 1 fixes the width: under the header "v1" the bound stays 1 although the next row has three
// fields. In the case that mixes line ends, "cat,x,1\nrat\n" is a single row whose last field
// contains the line feeds, hence 2 rows and not 3. A final CR LF closes its row without opening
// another, but an empty line after it counts as row 3.
INSTANTIATE_TEST_SUITE_P(
    LoadDictionary, DictionaryShape,
    testing::Values(
        ShapeCase{"OnlyCrLf", "\r\n", u"", 1, 1},
        // A file without any CR has its LFs read as CR LF; with one CR, lone LFs stay text.
        ShapeCase{"LineFeedsOnlyReadAsCrLf", "v1,a,b\ncat,x,1\n", u"v1", 3, 2},
        ShapeCase{"AnyCarriageReturnKeepsLoneLineFeeds", "v1,a,b\r\ncat,x,1\nrat\n", u"v1", 3, 2},
        ShapeCase{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBFv1,a,b\r\n", u"v1", 3, 1},
        ShapeCase{"QuotedLastHeaderFieldAddsAColumn", "v1,a,\"b\"\r\ncat,x,1\r\n", u"v1", 4, 2},
        ShapeCase{"CommaInQuotedVersion", "\"v1,2\",a,b\r\n", u"v1,2", 3, 1},
        ShapeCase{"NarrowHeaderLoads", "v1\r\ncat,x,1\r\n", u"v1", 1, 2},
        ShapeCase{"TrailingEmptyLineIsAnEntry", "v,a,b\r\ncat,x,1\r\n\r\n", u"v", 3, 3}),
    kivo_test::CaseName());

TEST_F(LoadDictionaryTest, NarrowHeaderLeavesEntriesWithoutClass) {
    ASSERT_EQ(Load(Write("kivo.dic", "v1\r\ncat,x,1\r\n")), kLoaded);
    // The class is read from column 3, which a table one column wide does not have. The load
    // succeeds all the same.
    EXPECT_EQ(neu::DefaultDictionary().WordClass(2), std::nullopt);
}

// What a Linux editor saves: UTF-8 and LF line ends, quoted fields included, reads as the same
// dictionary in CP932 with CR LF.
TEST_F(LoadDictionaryTest, Utf8WithLineFeedsReadsLikeCp932WithCrLf) {
    ASSERT_EQ(Load(Write("utf8.dic", "辞書 v1,r,c\ncat,ねこ,1\n\"two\nlines\",x,2\nrat,y,3\n")),
              kLoaded);
    const kivo::core::Table& utf8 = neu::DicTable;
    const std::vector<kivo::core::Cell> read = {
        kivo::core::Cell(utf8.At(1, 1)), kivo::core::Cell(utf8.At(2, 2)),
        kivo::core::Cell(utf8.At(1, 3)), kivo::core::Cell(utf8.At(3, 3))};
    // The line feed inside the quoted field becomes CR LF as well, not just those that end rows.
    EXPECT_EQ(read, (std::vector<kivo::core::Cell>{u"辞書 v1", u"ねこ", u"two\r\nlines", u"2"}));
    // Rows begin on their lines of the file: the one after the two-line field on line 5.
    EXPECT_EQ((std::vector<std::int32_t>{utf8.SourceLine(1), utf8.SourceLine(2), utf8.SourceLine(3),
                                         utf8.SourceLine(4)}),
              (std::vector<std::int32_t>{1, 2, 3, 5}));
    // Five lines of text make four rows, since the quoted field spans two lines.
    EXPECT_EQ(utf8.RowUpper(), 4);
}

TEST_F(LoadDictionaryTest, FailuresSayWhy) {
    fs::create_directory(folder / "folder.dic");
    const struct {
        std::u16string path;
        std::string reason;
    } cases[] = {{Path("missing.dic"), "No such file or directory"},
                 {Path("folder.dic"), "not a regular file"},
                 {Write("empty.dic", ""), "the file is empty"},
                 {Write("bom.dic", "\xEF\xBB\xBF"), "the file is empty"}};
    for (const auto& c : cases) {
        // Returns the failure itself, or nothing on success. neu::LoadDictionary gives just a
        // result and a box, from which the reason cannot be told.
        const std::optional<kivo::core::IoFailure> failure = neu::DefaultDictionary().Load(
            kivo::core::EncodeUtf8(c.path), kivo::core::MissingFile::kLeaveAbsent);
        ASSERT_TRUE(failure.has_value());
        // The file with nothing but a byte-order mark is three bytes long, yet counts as empty
        // because the mark is dropped first.
        EXPECT_EQ(failure->Reason(), c.reason);
        EXPECT_EQ(failure->path, kivo::core::EncodeUtf8(c.path));
        // The message for the user is the same in these four cases; the difference lies in
        // Reason().
        EXPECT_EQ(kivo::core::LoadFailureMessage(*failure), kivo::core::kDictionaryErrorMessage);
        EXPECT_FALSE(neu::DicTable.HasDimensions());
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit the load runs out of memory: it says so and the process goes on.
TEST_F(LoadDictionaryTest, RunningOutOfMemoryIsReportedAsThat) {
    // A row is 22 bytes, so the loop stops at 363,637 rows or 8,000,014 bytes. As UTF-16 that text
    // would take about 16 MB, well over the 8 MiB of headroom allowed below.
    std::string big;
    while (big.size() < 8'000'000) big += "headword,rendering,1\r\n";
    const std::u16string path = Write("big.dic", big);
    // EXPECT_EXIT runs this in a child process, so the limit does not outlive it or touch the
    // other tests. The big file is written beforehand, outside the limit.
    const auto load_under_limit = [&] {
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        // The first number in statm is the size of the address space in pages. With 5,000 pages of
        // 4,096 bytes the limit would be 20,480,000 + 8,388,608 = 28,868,608 bytes.
        const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (8 << 20);
        const rlimit address_space{limit, limit};
        ::setrlimit(RLIMIT_AS, &address_space);
        const bool failed = Load(path) == kFailed;
        const bool said_so =
            boxes.size() == 1 && boxes.front().ends_with(kivo::core::kDictionaryOutOfMemoryMessage);
        // Ends the child at once, without running destructors or exit handlers while memory is
        // short. The exit code carries both results to the parent.
        std::_Exit(failed && said_so ? 0 : 1);
    };
    EXPECT_EXIT(load_under_limit(), testing::ExitedWithCode(0), "");
}
#endif

// A dictionary this large (1.4 MB) is read while another thread maps the pages its decoding
// fills, and has its word classes read on a thread of their own while its headwords are indexed.
TEST_F(LoadDictionaryTest, ALargeDictionaryGivesEveryRowItsWordClass) {
    struct ClassCell {
        const char* text;
        std::optional<std::int32_t> word_class;
    };
    // Spaces around the digit and a leading zero are accepted; numbers outside 1 to 4, other text
    // and an empty cell give no class. The rows take these cells in turn by row number modulo 8,
    // so row 2 gets " 2 " and row 8 gets "1".
    const ClassCell cells[] = {{"1", 1},
                               {"4", 4},
                               {" 2 ", 2},
                               {"0", std::nullopt},
                               {"5", std::nullopt},
                               {"x", std::nullopt},
                               {"", std::nullopt},
                               {"03", 3}};
    constexpr int kRows = 40000;
    const std::string kRendering(20, 'r');
    const auto cell_of = [&](int row) {
        return cells[static_cast<std::size_t>(row) % std::size(cells)];
    };
    // The closing z keeps one headword from being the beginning of another: w2 begins w20, but w2z
    // does not begin w20z. A lookup can therefore match one row alone.
    const auto headword_of = [](int row) {
        std::string headword(1, 'w');  // appended, not added up: GCC 12 warns on the latter
        headword += std::to_string(row);
        headword += 'z';
        return headword;
    };
    std::string text = "v,r,c\r\n";
    // Starts at 2 because the header is row 1, so the number inside a headword is also its row in
    // the table.
    for (int row = 2; row <= kRows + 1; ++row)
        text.append(headword_of(row))
            .append(",")
            .append(kRendering)
            .append(",")
            .append(cell_of(row).text)
            .append("\r\n");
    ASSERT_EQ(Load(Write("large.dic", text)), kLoaded);
    for (int row = 2; row <= kRows + 1; ++row) {
        // ASSERT stops at the first wrong row, where EXPECT could print tens of thousands of
        // failures.
        ASSERT_EQ(neu::DefaultDictionary().WordClass(row), cell_of(row).word_class)
            << "row " << row;
        ASSERT_EQ(neu::DefaultDictionary().Rendering(row), kivo::core::DecodeUtf8(kRendering));
        ASSERT_EQ(neu::DefaultDictionary().FindRow(kivo::core::DecodeUtf8(headword_of(row))), row);
    }
}

TEST_F(LoadDictionaryTest, EmptyLineGivesEntryWithEmptyHeadword) {
    ASSERT_EQ(Load(Write("kivo.dic", "v,a,b\r\n\r\ncat,x\r\n")), kLoaded);
    // The empty line has one field, the empty headword, while its other columns have no cell at
    // all. An empty cell and a missing one are told apart, as they are for the short row of cat.
    EXPECT_EQ(neu::DicTable.At(1, 2), kivo::core::Cell(u""));
    EXPECT_EQ(neu::DicTable.At(2, 2), std::nullopt);
    EXPECT_EQ(neu::DicTable.At(3, 3), std::nullopt);
}

TEST_F(LoadDictionaryTest, FailedLoadLeavesNoEntriesOfTheEarlierDictionary) {
    ASSERT_EQ(Load(Write("good.dic", "v,a,b\r\nin,x,2\r\nsleep,y,4\r\n")), kLoaded);
    EXPECT_EQ(Load(Write("empty.dic", "")), kFailed);
    kivo::core::StringSink out, progress;
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    // Both words were entries of the first dictionary, so a row left over from it would produce
    // output here.
    EXPECT_EQ(neu::TranslateText(u"in sleep", out, progress, 5),
              kivo::core::TranslateResult::kNothingTranslated);
    EXPECT_EQ(out.Text(), u"");
}

}  // namespace
