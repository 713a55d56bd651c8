// Reading a dropped text file: line ends, the cut-off, the line limit, the encoding decision and
// the paths that are not regular files.
#include "engine/dropped_text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "engine/text_encoding.h"
#include "scratch_folder.h"
#include "unprivileged_user.h"

namespace {

using kivo::core::DroppedText;
using kivo::core::kDroppedLineByteLimit;
using kivo::core::kDroppedLineLimit;
using kivo::core::kDroppedTextCutOff;
using kivo::core::ReadDroppedTextFile;

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

// `count` lines of `width` copies of `letter`, each ended by CR LF.
std::string Lines(std::size_t count, std::size_t width, char letter = 'a') {
    return Repeat(std::string(width, letter) + "\r\n", count);
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class DroppedTextReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DroppedTextReadTest, CollectsTheLinesJoinedWithCrLf) {
    const kivo_test::ScratchFolder folder("kivo-drop");
    folder.Write("dropped.txt", GetParam().bytes);
    const DroppedText read = ReadDroppedTextFile(folder / "dropped.txt");
    EXPECT_FALSE(read.failure);
    EXPECT_TRUE(read.any_line_read);
    EXPECT_EQ(read.text, GetParam().text);
}

const std::u16string k1000a(1000, u'a');

std::u16string JoinedLines(std::size_t count, const std::u16string& line) {
    std::u16string out;
    for (std::size_t i = 0; i < count; ++i) out.append(i == 0 ? u"" : u"\r\n").append(line);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, DroppedTextReadTest,
    ::testing::Values(ReadCase{"CrLf", "a\r\nb\r\nc\r\n", u"a\r\nb\r\nc"},
                      ReadCase{"NoFinalLineEnd", "a\r\nb\r\nc", u"a\r\nb\r\nc"},
                      ReadCase{"LfAndCr", "a\nb\rc\r", u"a\r\nb\r\nc"},
                      // The CR ends the reader's first 64 KiB, its LF begins the next; the
                      // leading empty lines vanish.
                      ReadCase{"CrLfAcrossBuffer", std::string(65534, '\n') + "x\r\ny", u"x\r\ny"},
                      ReadCase{"LeadingEmptyLinesVanish", "\r\n\r\nx\r\n", u"x"},
                      ReadCase{"InnerEmptyLineKept", "x\r\n\r\ny", u"x\r\n\r\ny"},
                      ReadCase{"OnlyLineEnds", "\r\n\n\r", u""}),
    kivo_test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    CutOff, DroppedTextReadTest,
    ::testing::Values(
        // After 31 lines the text holds 31 * 1000 + 30 * 2 = 31060 characters, so one more
        // line is read; 32 lines are past the cut-off.
        ReadCase{"ThirtyThreeLinesGiveThirtyTwo", Lines(40, 1000), JoinedLines(32, k1000a)},
        // Exactly at the cut-off is not past it: the next line is still read.
        ReadCase{"ExactlyAtCutOffReadsOneMore",
                 std::string(kDroppedTextCutOff, 'a') + "\r\nb\r\nc\r\n",
                 std::u16string(kDroppedTextCutOff, u'a') + u"\r\nb"},
        ReadCase{"OneLongLineTakenWhole", std::string(50000, 'a') + "\r\nb",
                 std::u16string(50000, u'a')},
        ReadCase{"HugeLineCutAtLimit", std::string(kDroppedLineLimit + 500000, 'a') + "\r\nb",
                 std::u16string(kDroppedLineLimit, u'a')},
        // The cut would split the last surrogate pair; the whole pair goes.
        ReadCase{"CutKeepsSurrogatePairsWhole",
                 std::string(kDroppedLineLimit - 1, 'a') + "\xF0\x9F\x98\x80",
                 std::u16string(kDroppedLineLimit - 1, u'a')}),
    kivo_test::CaseName());

// A first line of kDroppedLineByteLimit bytes, the last of them the first byte of a three-byte
// sequence.
const std::string kFirstLineAtByteLimit =
    Repeat("\xE3\x81\x82", (kDroppedLineByteLimit - 1) / 3) + "\xE3";
static_assert(kDroppedLineByteLimit % 3 == 1);

INSTANTIATE_TEST_SUITE_P(
    Encoding, DroppedTextReadTest,
    ::testing::Values(
        ReadCase{"Utf8", "\xE3\x81\x82\xE3\x81\x84\r\nok", u"あい\r\nok"},
        ReadCase{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBF\xE3\x81\x82", u"あ"},
        ReadCase{"Utf8FourBytesGiveASurrogatePair", "\xF0\x90\x80\x80", u"\U00010000"},
        // A byte from 0xC0 on never goes on a sequence: not UTF-8, so both are half-width kana.
        ReadCase{"Utf8LeadThenByteFromC0IsCp932", "\xC3\xC0", u"\uFF83\uFF80"},
        ReadCase{"Cp932", "\x82\xA0\x82\xA2\r\nok", u"あい\r\nok"},
        ReadCase{"Cp932InvalidByteIsReplacement",
                 "a\xFF"
                 "b",
                 u"a\uFFFDb"},
        // One line that is not UTF-8 makes every line CP932, the valid UTF-8 ones included.
        ReadCase{"InvalidUtf8LaterMakesAllCp932", "\xE3\x81\x82\r\n\x82\xA0",
                 kivo::core::DecodeCp932("\xE3\x81\x82") + u"\r\nあ"},
        // Bytes after the cut-off are never read, so they cannot turn the file into CP932.
        ReadCase{"InvalidBytesPastCutOffIgnored",
                 Repeat(Repeat("\xC3\xA9", 1000) + "\r\n", 33) + "\xFF",
                 JoinedLines(32, std::u16string(1000, u'é'))},
        // Read as CP932, each two-byte é is two characters, so that reading passes the cut-off
        // after 16 lines while the UTF-8 reading goes on; the byte that is not UTF-8 in line 20
        // then hands the result to the CP932 reading, which stopped at its own cut-off.
        ReadCase{"Cp932StopsAtItsOwnCutOff",
                 Repeat(Repeat("\xC3\xA9", 1000) + "\r\n", 19) + "\xFF\r\n",
                 JoinedLines(16, kivo::core::DecodeCp932(Repeat("\xC3\xA9", 1000)))},
        // Read as UTF-8 the mark leaves an empty first line, so the empty lines after it vanish;
        // read as CP932 it is text, and they stay.
        ReadCase{"ByteOrderMarkThenEmptyLines", "\xEF\xBB\xBF\r\n\r\nx", u"x"},
        ReadCase{"ByteOrderMarkThenEmptyLinesAsCp932", "\xEF\xBB\xBF\r\n\r\nx\xFF",
                 kivo::core::DecodeCp932("\xEF\xBB\xBF") + u"\r\n\r\nx\uFFFD"},
        // A huge line cut inside a three-byte sequence is still UTF-8.
        ReadCase{"CutInsideUtf8Sequence", Repeat("\xE3\x81\x82", kDroppedLineLimit + 10),
                 std::u16string(kDroppedLineLimit, u'あ')},
        // The same cut where the line's end comes one byte after the limit.
        ReadCase{"CutInsideUtf8SequenceOneBytePastTheLimit", kFirstLineAtByteLimit + "\x81\r\nx",
                 std::u16string(kDroppedLineLimit, u'あ')},
        // A line that ends exactly at the limit is whole: the sequence it ends in is cut in the
        // file, which is then no UTF-8.
        ReadCase{"LineEndingAtTheLimitInACutSequenceIsCp932", kFirstLineAtByteLimit + "\r\nx",
                 kivo::core::DecodeCp932(kFirstLineAtByteLimit).substr(0, kDroppedLineLimit)}),
    kivo_test::CaseName());

TEST(DroppedTextFile, EmptyFileYieldsNoLine) {
    const kivo_test::ScratchFolder folder("kivo-drop");
    folder.Write("empty.txt", "");
    const DroppedText read = ReadDroppedTextFile(folder / "empty.txt");
    EXPECT_FALSE(read.failure);
    EXPECT_FALSE(read.any_line_read);
    EXPECT_EQ(read.text, u"");
}

// Each of these would block or fail on an ordinary open and read; all come back at once. A name
// with a NUL byte in it names no file: cut at the NUL, it would name another.
TEST(DroppedTextFile, PathsThatAreNotRegularFilesFailWithoutALine) {
    const kivo_test::ScratchFolder folder("kivo-drop");
    folder.Write("notes.txt", "private");
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {folder.path().string(), folder / "missing.txt", fifo,
                                      std::string(folder / "notes.txt") + '\0' + ".png"};
    // A private endless device, where we may make one.
    if (const std::string zero = folder / "zero";
        ::mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0)
        paths.push_back(zero);
    for (const std::string& path : paths) {
        const DroppedText read = ReadDroppedTextFile(path);
        ASSERT_TRUE(read.failure) << path;
        EXPECT_EQ(read.failure->path, path);
        EXPECT_FALSE(read.any_line_read) << path;
    }
}

// What a user meets who may not read a file: one without read permission, and one in a folder
// they may not enter. Read by an unprivileged user (nobody, when the tests run as root) in a
// child process; each fails at once with EACCES and no line.
TEST(DroppedTextFile, FilesTheUserMayNotReadFailWithoutALine) {
    const kivo_test::ScratchFolder folder("kivo-drop");
    folder.Write("locked.txt", "secret\r\n");
    std::filesystem::create_directory(folder / "private");
    folder.Write("private/notes.txt", "secret\r\n");
    ASSERT_EQ(::chmod((folder / "locked.txt").c_str(), 0), 0);
    ASSERT_EQ(::chmod((folder / "private").c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    for (const std::string path : {folder / "locked.txt", folder / "private/notes.txt"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && !kivo_test::BecomeNobody()) ::_exit(2);
            const DroppedText read = ReadDroppedTextFile(path);
            const bool refused = read.failure && read.failure->error == EACCES &&
                                 read.failure->path == path && !read.any_line_read &&
                                 read.text.empty();
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << path;
        EXPECT_EQ(WEXITSTATUS(status), 0) << path;
    }
    ::chmod((folder / "private").c_str(), 0700);  // for the folder's removal
}

}  // namespace
