// The dictionary checker on small dictionaries, each made to show one kind of finding, and the
// dump of a table as JSON.
#include "cli/dictionary_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/dictionary_dump.h"
#include "engine/text_encoding.h"
#include "scratch_folder.h"

namespace {

// A finding reduced to its line and message, with the equality that lets EXPECT_EQ compare whole
// lists, their order included.
struct Warning {
    std::int32_t line;
    std::string message;
    bool operator==(const Warning&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so a mismatch prints as "4: the entry
// ..." and not as raw bytes.
void PrintTo(const Warning& warning, std::ostream* out) {
    *out << warning.line << ": " << warning.message;
}

// Runs the checker and keeps its findings in the order it gave them. Without `file_bytes` it sees
// only the loaded dictionary, which suits a text that never was a file.
std::vector<Warning> Warnings(const kivo::core::Dictionary& dictionary,
                              std::string_view file_bytes = {}) {
    std::vector<Warning> warnings;
    for (const kivo::cli::DictionaryWarning& warning :
         kivo::cli::CheckDictionary(dictionary, file_bytes))
        warnings.push_back({warning.line, warning.message});
    return warnings;
}

// Loads text that is already UTF-16, so no decoding takes place; the tests about encodings go
// through CheckFile instead.
std::vector<Warning> Check(const std::u16string& text) {
    kivo::core::Dictionary dictionary;
    dictionary.LoadText(text);
    return Warnings(dictionary);
}

// The dictionary read from a file of these bytes, as kivo-translate reads it.
std::vector<Warning> CheckFile(const std::string& bytes) {
    const kivo_test::ScratchFolder folder("kivo-check");
    folder.Write("kivo.dic", bytes);
    kivo::core::Dictionary dictionary;
    // A failed load is reported here but does not end the function, so the mismatched findings
    // that follow in the log are only its result.
    EXPECT_EQ(dictionary.Load(folder / "kivo.dic", kivo::core::MissingFile::kLeaveAbsent),
              std::nullopt);
    // The checker gets the same bytes that the dictionary was read from, since the decoded text no
    // longer shows which bytes were in the file.
    return Warnings(dictionary, bytes);
}

// One dictionary text with all the findings it must give, in order; an empty list means that it
// must give none.
struct Case {
    const char* name;
    std::u16string text;
    std::vector<Warning> expected;
};

// The finding for a CR or LF that stands alone inside field `field`, counted from 1. Such a line
// end stays in the field's text, so a class can then read "3\neat" and bring a second finding.
std::string LoneLineEnd(int field) {
    return "field " + std::to_string(field) +
           " holds a line end that is not CR LF, which does not end the row: save the file with "
           "one kind of line end";
}

// A headword whose 40th and 41st code units are the halves of one character.
const std::u16string kCutInsidePair = std::u16string(39, u'y') + u"\U0001F600b";

TEST(DictionaryCheck, FindsWhatCannotWorkAsMeant) {
    const std::vector<Case> cases = {
        {"entries that find their own rows",
         u"v,r,c\r\ni,a,1\r\nin,b,2\r\nink,c,3\r\nIn,d, 4 \r\ne.g.,e,2\r\nthank you,f,4\r\n",
         {}},
        {"a word that selects its row before punctuation, the next row before a blank",
         u"v,r,c\r\nab,x,2\r\nab ,y,2\r\n",
         {}},
        {"a longer headword after a row that breaks the run",
         u"v,r,c\r\ni,a,1\r\nin,b,2\r\nis,c,4\r\n",
         {{4, "the entry \"is\" is never used: that word selects line 2 (\"i\") instead"}}},
        // The row after "cat " takes the word before a blank; the first "cat" still takes it
        // before punctuation, so neither "cat" row is unused.
        {"a headword with a trailing blank between two of the same word",
         u"v,r,c\r\ncat,a,1\r\ncat ,b,1\r\ncat,c,1\r\n",
         {{3, "the entry \"cat \" is never used: that word selects line 4 (\"cat\") instead"}}},
        {"a duplicate, and a prefix right after a word it begins",
         u"v,r,c\r\ncat,a,1\r\ncat,b,1\r\ncats,c,3\r\nca,d,3\r\n",
         {{2, "the entry \"cat\" is never used: that word selects line 3 (\"cat\") instead"},
          {4, "the entry \"cats\" is never used: that word selects line 5 (\"ca\") instead"}}},
        {"classes that are not 1 to 4",
         u"v,r,c\r\na,x,0\r\nb,x,5\r\nc,x,one\r\nd,x,\r\ne\r\nf,x,01\r\n",
         {{2, "class \"0\" is not 1 to 4: the word \"a\" is always dropped"},
          {3, "class \"5\" is not 1 to 4: the word \"b\" is always dropped"},
          {4, "class \"one\" is not 1 to 4: the word \"c\" is always dropped"},
          {5, "class \"\" is not 1 to 4: the word \"d\" is always dropped"},
          {6, "no class: the word \"e\" is always dropped"}}},
        {"headwords that are never looked up",
         u"v,r,c\r\n\r\n cat,x,1\r\n'tis,x,1\r\n,x,1\r\ndog,x,1\r\n",
         {{2, "empty headword: the row is never looked up"},
          {3,
           "headword \" cat\" does not begin with a letter or digit: the row is never looked "
           "up"},
          {4,
           "headword \"'tis\" does not begin with a letter or digit: the row is never looked "
           "up"},
          {5, "empty headword: the row is never looked up"}}},
        {"a quote that swallows row ends, lines counted past it",
         u"v,r,c\r\ncat,\"neko,1\r\ndog,inu,1\r\nfish\",3\r\nsleep,x,9\r\n",
         {{2, "field 2 runs over 2 line ends, to line 4: is a quote left open?"},
          {5, "class \"9\" is not 1 to 4: the word \"sleep\" is always dropped"}}},
        {"lines numbered as an editor numbers them, where a line feed stands alone",
         u"v,r,c\r\nfish,F,3\neat,E,4\r\nbad,x,9\r\n\"a\nb\",x,1\r\nbad,y,9\r\n",
         {{2, LoneLineEnd(3)},
          {2, "class \"3\\neat\" is not 1 to 4: the word \"fish\" is always dropped"},
          {4, "class \"9\" is not 1 to 4: the word \"bad\" is always dropped"},
          {5, LoneLineEnd(1)},
          {7, "class \"9\" is not 1 to 4: the word \"bad\" is always dropped"},
          {7, "the entry \"bad\" is never used: that word selects line 4 (\"bad\") instead"}}},
        {"a field that begins on a later line of its row",
         u"v,r,c\r\n\"a\r\nb\",\"x\r\ny\",1\r\n",
         {{2, "field 1 runs over a line end, to line 3: is a quote left open?"},
          {3, "field 2 runs over a line end, to line 4: is a quote left open?"}}},
        {"a field that begins after a lone line break in the field before",
         u"v,r,c\r\n\"a\nb\",\"x\r\ny\",1\r\n",
         {{2, LoneLineEnd(1)},
          {3, "field 2 runs over a line end, to line 4: is a quote left open?"}}},
        {"lines that end in CR alone",
         u"v,r,c\rcat,neko,1\rdog,inu,1\r",
         {{1,
           "the lines end in CR alone, so the whole file is one row: save it with CR LF or LF "
           "line ends"}}},
        {"lines that end in LF alone, with one CR LF",
         u"v,r,c\ncat,neko,1\ndog,inu,1\r\n",
         {{1,
           "the lines end in LF alone, but the file also has a CR, so only CR LF ends a row and "
           "the whole file is one row: save it with one kind of line end"}}},
        {"lines that end in LF alone, with a CR in a field",
         u"v,r,c\ncat,ne\rko,1\n",
         {{1,
           "the lines end in LF alone, but the file also has a CR, so only CR LF ends a row and "
           "the whole file is one row: save it with one kind of line end"}}},
        {"a field that runs over a lone line end and a CR LF",
         u"v,r,c\r\ncat,\"a\nb\r\nc\",1\r\n",
         {{2, LoneLineEnd(2)},
          {2, "field 2 runs over a line end, to line 4: is a quote left open?"}}},
        {"lone line ends after the header",
         u"v\r,r,c\r\ncat,neko,1\rdog,inu,1\r\nin,\"a\nb\",2\r\n",
         {{1, LoneLineEnd(1)},
          {3, LoneLineEnd(3)},
          {3, "class \"1\\rdog\" is not 1 to 4: the word \"cat\" is always dropped"},
          {5, LoneLineEnd(2)}}},
        {"a header too narrow for entries",
         u"v,r\r\ncat,x,1\r\n",
         {{1,
           "the header has 2 fields, so every row is cut to that many: entries need three "
           "(headword, rendering, class)"}}},
        {"invisible characters shown",
         u"v,r,c\r\n\ufeffcat,x,1\r\n\u00a0in,y,9\r\n",
         {{2,
           "headword \"\\uFEFFcat\" does not begin with a letter or digit: the row is never "
           "looked up"},
          {3,
           "headword \"\\u00A0in\" does not begin with a letter or digit: the row is never "
           "looked up"}}},
        {"names shown on one line and cut short",
         u"v,r,c\r\n\"\r\n\tx\",r,1\r\n" + std::u16string(50, u'z') + u",a,1\r\n" +
             std::u16string(50, u'z') + u",b,1\r\n" + kCutInsidePair + u",a,1\r\n" +
             kCutInsidePair + u",b,1\r\n" + std::u16string(40, u'w') + u",a,1\r\n" +
             std::u16string(40, u'w') + u",b,1\r\n",
         {{2, "field 1 runs over a line end, to line 3: is a quote left open?"},
          {2,
           "headword \"\\r\\n\\x09x\" does not begin with a letter or digit: the row is never "
           "looked up"},
          {4, "the entry \"" + std::string(40, 'z') +
                  "...\" is never used: that word selects line 5 (\"" + std::string(40, 'z') +
                  "...\") instead"},
          {6, "the entry \"" + std::string(39, 'y') +
                  "...\" is never used: that word selects line 7 (\"" + std::string(39, 'y') +
                  "...\") instead"},
          {8, "the entry \"" + std::string(40, 'w') +
                  "\" is never used: that word selects line 9 (\"" + std::string(40, 'w') +
                  "\") instead"}}},
    };
    // The last case fixes how long names are cut, at 40 UTF-16 code units: 50 z become 40 and
    // "...", while exactly 40 w stay whole without dots. In kCutInsidePair the cut would part a
    // surrogate pair, so the whole character goes and 39 y remain.
    for (const Case& c : cases) EXPECT_EQ(Check(c.text), c.expected) << c.name;
}

// Only CP932 turns bytes it cannot decode into U+FFFD; valid UTF-8 holds it as a character.
TEST(DictionaryCheck, ReplacementCharactersCountAsUndecodedOnlyInCp932) {
    const std::vector<Warning> undecoded = {
        {1,
         "field 1 holds characters that could not be decoded (U+FFFD): the file is neither "
         "valid UTF-8 nor valid CP932 there"},
        {2,
         "field 2 holds characters that could not be decoded (U+FFFD): the file is neither "
         "valid UTF-8 nor valid CP932 there"}};
    // The last two cases hold the bytes EF BF BD, which are U+FFFD itself in valid UTF-8, with and
    // without a byte-order mark. A checker that only searched the decoded text for U+FFFD would
    // fail them.
    const struct {
        const char* bytes;
        std::vector<Warning> expected;
    } cases[] = {
        {"v\xfd,r,c\r\ncat,ne\x82\xcbko\xa0,1\r\n", undecoded},
        {"v\xfd,r,c\ncat,ne\x82\xcbko\xa0,1\n", undecoded},
        {"v\xef\xbf\xbd,r,c\r\ncat,ne\xef\xbf\xbdko,1\r\n", {}},
        {"\xef\xbb\xbfv\xef\xbf\xbd,r,c\ncat,ne\xef\xbf\xbdko,1\n", {}},
    };
    // These cases have no name, so the bytes themselves label a failure.
    for (const auto& c : cases) EXPECT_EQ(CheckFile(c.bytes), c.expected) << c.bytes;
}

// A UTF-8 file with a byte that is not UTF-8 reads as CP932 as a whole; a CP932 file whose
// half-width katakana happen to pair up as UTF-8 is no such file.
TEST(DictionaryCheck, TheByteThatMakesAUtf8FileCp932IsNamed) {
    // Builds the single finding expected for a file that is UTF-8 but for a few bytes: `byte` is
    // the first stray one, `line` its line, and `more` the number of stray bytes after it. It
    // stands alone in the list, so no finding about undecoded characters may come beside it.
    const auto stray = [](int line, const char* byte, int more) {
        return std::vector<Warning>{
            {line,
             std::string("byte ") + byte +
                 (more == 0 ? " is" : " and " + std::to_string(more) + " bytes after it are") +
                 " not UTF-8, but the rest of the file is, so the whole file is read as "
                 "Shift-JIS (CP932): save it all as UTF-8"}};
    };
    // The finding needs more than twice as many UTF-8 characters as stray bytes. The first case
    // has 4 characters to 1 stray byte. The second has 8 in its fields to 3 stray bytes (E9, E0,
    // E8), so E9 is named with 2 more after it. Two characters to one byte is not enough. In the
    // katakana case C8 BA happens to form one UTF-8 character, but B2, C7 and 90 are stray, so the
    // file stays CP932.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<Warning> expected;
    } cases[] = {
        {"one Latin-1 byte after UTF-8 text, CR LF",
         "v,r,c\r\ncat,\xe3\x81\xad\xe3\x81\x93\xe3\x81\x8c,3\r\neat,\xe3\x81\xad,4\r\n"
         "caf\xe9s,x,3\r\n",
         stray(4, "0xE9", 0)},
        {"Latin-1 bytes before UTF-8 text, LF, with a byte-order mark",
         "\xef\xbb\xbfv,r,c\nd\xe9j\xe0\xe8,x,3\ncat,\xe3\x81\xad\xe3\x81\x93,3\n"
         "eat,\xe3\x81\xad\xe3\x81\x93\xe3\x81\xad,4\nfish,\xe3\x81\x95\xe3\x81\x8b\xe3\x81\xaa,"
         "3\n",
         stray(2, "0xE9", 2)},
        {"CP932 with kanji", "v,r,c\r\ncat,\x82\xcb\x82\xb1,3\r\neat,\x90\x48,4\r\n", {}},
        // Two UTF-8 characters to one stray byte are not more than twice as many: CP932.
        {"exactly twice as many UTF-8 characters as stray bytes",
         "v,r,c\r\ncat,\xe3\x81\xad\xe3\x81\xad,3\r\ncaf\xe9s,x,3\r\n",
         {}},
        {"CP932 with half-width katakana that pair up as UTF-8",
         "v,r,c\r\ncat,\xc8\xba,3\r\ndog,\xb2\xc7,3\r\neat,\x90\x48,4\r\n",
         {}},
    };
    // An empty list also requires that reading the file as CP932 brings no other finding.
    for (const auto& c : cases) EXPECT_EQ(CheckFile(c.bytes), c.expected) << c.name;
}

// Saved as "Unicode" by a Windows editor: the first finding names the cause of the others.
TEST(DictionaryCheck, TheFirstNulByteIsNamedAsALikelyUtf16File) {
    const std::string utf16 = {'\xff', '\xfe', 'v',  0, ',',  0, 'r', 0, ',', 0,
                               'c',    0,      '\r', 0, '\n', 0, 'c', 0, 'a', 0,
                               't',    0,      ',',  0, 'x',  0, ',', 0, '1', 0};
    // The byte-order mark is no CP932, and that finding is true; no guess about line ends.
    EXPECT_EQ(CheckFile(utf16),
              (std::vector<Warning>{
                  {1,
                   "the file holds NUL bytes from this row on: is it UTF-16? Save it as UTF-8 "
                   "or Shift-JIS"},
                  {1,
                   "field 1 holds characters that could not be decoded (U+FFFD): the file is "
                   "neither valid UTF-8 nor valid CP932 there"}}));
    EXPECT_EQ(CheckFile(std::string("v,r,c\r\ncat,x,1\r\nin,a\0b,2\r\n", 26)),
              (std::vector<Warning>{{3,
                                     "the file holds NUL bytes from this row on: is it UTF-16? "
                                     "Save it as UTF-8 or Shift-JIS"}}));
}

TEST(DictionaryCheck, WarningsTakeTheFormEditorsJumpTo) {
    // The result ends with its own LF, so warnings can be written one after another without a
    // separator.
    EXPECT_EQ(kivo::cli::FormatWarning("dics/my.dic", {12, "empty headword"}),
              "dics/my.dic:12: warning: empty headword\n");
    // A line end in the name would split the warning.
    EXPECT_EQ(kivo::cli::FormatWarning("a\nb.dic", {3, "empty headword"}),
              "a\\x0ab.dic:3: warning: empty headword\n");
}

// The JSON strings of one line of a dump, `["…",null,…]`, read as a strict JSON reader reads
// them: a control character that is not escaped, a bad escape or anything after the array is an
// error. Each string as UTF-8; no value as std::nullopt.
std::optional<std::vector<std::optional<std::string>>> ReadJsonRow(std::string_view line) {
    // An empty optional in this list is a JSON null; an empty result for the whole function means
    // that the line is not valid. The two must not be confused by a caller.
    std::vector<std::optional<std::string>> cells;
    // `at` never passes the end of the line, which the substr calls below rely on: substr throws
    // when its start lies beyond the size.
    std::size_t at = 0;
    const auto next_is = [&](char c) { return at < line.size() && line[at] == c; };
    if (!next_is('[')) return std::nullopt;
    ++at;
    // Each round begins just after `[` or just after a value. A line that ends without `]` is
    // refused inside the loop, since neither a comma nor a value is found there.
    while (!next_is(']')) {
        // A comma is demanded before every value but the first. One before `]` is refused as well:
        // after `["a",` the reader wants a value, and `]` is neither null nor a quote.
        if (!cells.empty() && !next_is(',')) return std::nullopt;
        if (!cells.empty()) ++at;
        if (line.substr(at, 4) == "null") {
            cells.emplace_back();
            at += 4;
            continue;
        }
        if (!next_is('"')) return std::nullopt;
        std::string text;
        // The first step skips the opening quote, and each later one the last character of what
        // was just read, so every branch must leave `at` on that character.
        for (++at;; ++at) {
            // The cast matters for text beyond ASCII: where char is signed, a UTF-8 byte such as
            // 0xE3 is negative and would pass for a control character.
            if (at >= line.size() || static_cast<unsigned char>(line[at]) < 0x20)
                return std::nullopt;
            if (line[at] == '"') break;
            if (line[at] != '\\') {
                text.push_back(line[at]);
                continue;
            }
            if (++at >= line.size()) return std::nullopt;
            // The two strings match place by place: `n` is at index 5 of the first, and index 5 of
            // the second is the line feed. `u` is left out, so it falls through to the hex form
            // below.
            static constexpr std::string_view kEscapes = "\"\\/bfnrt";
            static constexpr std::string_view kEscaped = "\"\\/\b\f\n\r\t";
            if (const std::size_t escape = kEscapes.find(line[at]); escape != kEscapes.npos) {
                text.push_back(kEscaped[escape]);
                continue;
            }
            // The dump escapes only ASCII controls this way.
            if (line[at] != 'u' || line.size() - at < 5) return std::nullopt;
            const std::string hex(line.substr(at + 1, 4));
            // The digits are checked before stoul, which would otherwise throw on "zzzz" and
            // accept a sign, leading blanks or "0x", as in "+01f" or "0x1f".
            if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return std::nullopt;
            const unsigned long code = std::stoul(hex, nullptr, 16);
            // A code from 0x80 up takes more than one byte in UTF-8, so the single push_back below
            // would make broken text of it.
            if (code >= 0x80) return std::nullopt;
            text.push_back(static_cast<char>(code));
            // Moves from the `u` to the last hex digit; the loop's own step then goes to the next
            // character.
            at += 4;
        }
        // Steps over the closing quote, on which the loop stopped.
        ++at;
        cells.emplace_back(std::move(text));
    }
    // Exactly the closing bracket must be left, so a line end or a second array after it is an
    // error.
    if (line.substr(at) != "]") return std::nullopt;
    return cells;
}

// Every control character below U+0020, and line ends inside cells: each row is one line that a
// JSON reader takes back to the cell's text.
TEST(DictionaryDump, EachRowIsOneLineOfJsonThatReadsBackAsItsCells) {
    std::u16string every_control;
    // Appends the 32 characters U+0000 to U+001F. Starting from NUL also shows that the dump does
    // not take it for the end of a cell.
    for (char16_t c = 0; c < 0x20; ++c) every_control.push_back(c);
    // The unit separator's literal is in two parts because a hex escape takes every hex digit that
    // follows: joined, `\x1Fb` would be one character.
    const struct {
        const char* name;
        std::u16string cell;
    } cases[] = {
        {"CR LF inside a quoted cell", u"ね\r\nこ"},
        {"unit separator",
         u"a\x1F"
         u"b"},
        {"every control character", every_control},
        {"quotes, backslashes and a slash", u"\"\\/\\\""},
        {"text beyond ASCII", u"ねこ\U0001F600\u2028"},
    };
    for (const auto& c : cases) {
        kivo::core::Table table;
        // The row has three cells, of which only the first two are stored. The third must come out
        // as null, not as an empty string.
        table.Recreate(1, 3, 1, 1);
        table.Store(1, 1, c.cell);
        table.Store(2, 1, u"x");
        const kivo_test::ScratchFolder folder("kivo-dump");
        const std::string path = folder / "dump.json";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // An assertion that ends the test, since nothing after it can work without a descriptor.
        ASSERT_GE(fd, 0);
        {
            // The inner block ends `out` before the descriptor that it writes to is closed.
            kivo::cli::OutputFile out(fd);
            kivo::cli::DumpTableAsJson(table, out);
            // What is still buffered must reach the file before it is read back below, and a
            // failed write must not pass for a wrong dump.
            ASSERT_TRUE(out.Flush());
        }
        ::close(fd);
        std::ifstream file(path, std::ios::binary);
        const std::string dump(std::istreambuf_iterator<char>(file), {});
        // Without this an empty dump would pass the next check: find gives npos, and size() - 1
        // wraps round to the same value.
        ASSERT_FALSE(dump.empty()) << c.name;
        // The first line feed is also the last character, so the dump is one line and the line
        // ends inside cells were escaped.
        EXPECT_EQ(dump.find('\n'), dump.size() - 1) << c.name << ": " << dump;
        // The final line feed is cut off, because ReadJsonRow accepts nothing after the bracket.
        const auto row = ReadJsonRow(std::string_view(dump).substr(0, dump.size() - 1));
        // Ends the test on a line that is not valid JSON, as the next check dereferences `row`.
        ASSERT_TRUE(row) << c.name << ": " << dump;
        // The reader returns UTF-8, so the UTF-16 cell is encoded before the comparison. Only the
        // text read back counts: a slash may be written plain or escaped.
        EXPECT_EQ(*row, (std::vector<std::optional<std::string>>{kivo::core::EncodeUtf8(c.cell),
                                                                 "x", std::nullopt}))
            << c.name;
    }
}

}  // namespace
