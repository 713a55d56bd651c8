#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "engine/cp932_reference.h"
#include "engine/decimal_text.h"
#include "engine/decode_in_pieces.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t valid_prefix;  // the bytes before the first one that begins no whole sequence
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, RejectsIllFormedSequences) {
    EXPECT_EQ(kivo::core::Utf8PrefixLength(GetParam().bytes), GetParam().valid_prefix);
    EXPECT_EQ(kivo::core::IsValidUtf8(GetParam().bytes),
              GetParam().valid_prefix == GetParam().bytes.size());
}

INSTANTIATE_TEST_SUITE_P(TextEncoding, Utf8Validity,
                         testing::Values(Utf8Case{"Ascii", "plain text\r\n", 12},
                                         Utf8Case{"Japanese", "\xe7\xbf\xbb\xe8\xa8\xb3", 6},
                                         Utf8Case{"FourBytes", "\xf0\x9f\x98\x80", 4},
                                         Utf8Case{"FirstOfFourBytes", "\xf0\x90\x80\x80", 4},
                                         Utf8Case{"Overlong", "\xc0\xaf", 0},
                                         Utf8Case{"OverlongThreeBytes", "\xe0\x80\xaf", 0},
                                         Utf8Case{"Surrogate", "\xed\xa0\x80", 0},
                                         Utf8Case{"AboveUnicode", "\xf4\x90\x80\x80", 0},
                                         Utf8Case{"Truncated", "ab\xe7\xbf", 2},
                                         Utf8Case{"LoneContinuation", "a\x80", 1},
                                         // 0xC0 and above begin a sequence; they never go on one.
                                         Utf8Case{"LeadThenByteFromC0", "\xc3\xc0", 0},
                                         Utf8Case{"StrayAfterText", "\xe3\x81\xadx\xe9y", 4},
                                         Utf8Case{"ShiftJisBytes", "\x82\xcb\x82\xb1", 0}),
                         kivo_test::CaseName());

// As a file known whole is read: recognised, then decoded.
std::u16string DecodeRecognised(
    std::string_view bytes, kivo::core::LoneLineEnds line_ends = kivo::core::LoneLineEnds::kKeep) {
    const kivo::core::RecognisedText text = kivo::core::RecogniseEncoding(bytes);
    return kivo::core::Decode(text.bytes, text.encoding, line_ends);
}

TEST(TextEncoding, Utf8OrCp932PicksByValidity) {
    EXPECT_EQ(DecodeRecognised("\xef\xbb\xbf\xe3\x81\xad\x63"), u"ねc");  // BOM dropped
    EXPECT_EQ(DecodeRecognised("\x82\xcb\x63"), u"ねc");                  // Shift-JIS
    EXPECT_EQ(DecodeRecognised(""), u"");
}

TEST(TextEncoding, Utf8RoundTripAndUnpairedSurrogates) {
    const std::u16string text = u"a翻訳\U0001F600z";
    EXPECT_EQ(kivo::core::DecodeUtf8(kivo::core::EncodeUtf8(text)), text);
    EXPECT_EQ(kivo::core::EncodeUtf8(std::u16string(1, u'\xD800') + u"x"), "\xef\xbf\xbdx");
    EXPECT_EQ(kivo::core::DecodeUtf8("a\xff"
                                     "b"),
              u"a\uFFFDb");
}

TEST(TextEncoding, CrLfCanBeWrittenAsLf) {
    EXPECT_EQ(kivo::core::EncodeUtf8(u"a\r\nね\rc\n\r", kivo::core::LineEnds::kCrLfAsLf),
              "a\nね\rc\n\r");
    EXPECT_EQ(kivo::core::EncodeUtf8(u"\r\r\nね\r\n", kivo::core::LineEnds::kCrLfAsLf), "\r\nね\n");
    EXPECT_EQ(kivo::core::EncodeUtf8(u"a\r\n"), "a\r\n");
}

TEST(TextEncoding, EncodesEachLengthOfSequenceAndReplacesUnpairedSurrogates) {
    EXPECT_EQ(kivo::core::EncodeUtf8(u"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF"),
              "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf");
    EXPECT_EQ(kivo::core::EncodeUtf8(u"\U0010FFFF"), "\xf4\x8f\xbf\xbf");
    const std::u16string low_first = std::u16string(1, u'\xDC00') + u'\xD800';
    EXPECT_EQ(kivo::core::EncodeUtf8(low_first), "\xef\xbf\xbd\xef\xbf\xbd");
    std::u16string high_last = u"ね";
    high_last.push_back(u'\xDBFF');
    EXPECT_EQ(kivo::core::EncodeUtf8(high_last), "\xe3\x81\xad\xef\xbf\xbd");
    // Every unit that is a character by itself comes back as itself.
    std::u16string every_character;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) every_character += static_cast<char16_t>(c);
    const std::string encoded = kivo::core::EncodeUtf8(every_character);
    EXPECT_TRUE(kivo::core::IsValidUtf8(encoded));
    EXPECT_EQ(kivo::core::DecodeUtf8(encoded), every_character);
}

// The decoded text with every CR not followed by LF and every LF not preceded by CR made CR LF.
std::u16string LoneLineEndsAsCrLf(std::u16string_view text) {
    std::u16string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lone_cr = text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n');
        const bool lone_lf = text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r');
        expanded += lone_cr || lone_lf ? std::u16string_view(u"\r\n") : text.substr(i, 1);
    }
    return expanded;
}

struct LineEndCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

// Runs of 0 to 40 letters, each followed by the next of `marks` in turn, so that every mark
// falls on every place of a sixteen-byte step and across its edges.
std::string MarksAtEveryPlace(std::initializer_list<std::string_view> marks) {
    std::string bytes;
    auto mark = marks.begin();
    for (std::size_t run = 0; run <= 40; ++run) {
        bytes.append(run, static_cast<char>('a' + run % 26));
        bytes += *mark;
        if (++mark == marks.end()) mark = marks.begin();
    }
    return bytes;
}

// `bytes` through `decoder` in pieces of `piece` bytes, as one input.

class LoneLineEndsWhileDecoding : public testing::TestWithParam<LineEndCase> {};

// Whole, in pieces as short as they can be cut and with the encoding recognised as a stream (as
// kivo-translate decodes its input), the text is the one decoded and then expanded.
TEST_P(LoneLineEndsWhileDecoding, GiveTheDecodedTextWithLoneEndsExpanded) {
    const std::string& bytes = GetParam().bytes;
    const std::u16string decoded = DecodeRecognised(bytes);
    // ASCII decodes to itself, checked apart from the decoder's own plain-run copying.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; })) {
        EXPECT_EQ(decoded, std::u16string(bytes.begin(), bytes.end()));
    }
    const std::u16string expected = LoneLineEndsAsCrLf(decoded);
    EXPECT_EQ(DecodeRecognised(bytes, kivo::core::LoneLineEnds::kAsCrLf), expected);

    const kivo::core::RecognisedText text = kivo::core::RecogniseEncoding(bytes);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
        const kivo::core::TextDecoder known(text.encoding, kivo::core::LoneLineEnds::kAsCrLf);
        EXPECT_EQ(kivo_test::DecodeInPieces(known, text.bytes, piece), expected)
            << "pieces of " << piece;
        const kivo::core::TextDecoder recognising(kivo::core::LoneLineEnds::kAsCrLf);
        EXPECT_EQ(kivo_test::DecodeInPieces(recognising, bytes, piece), expected)
            << "recognised in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextEncoding, LoneLineEndsWhileDecoding,
    testing::Values(
        LineEndCase{"LfOnly", "a\nb\n"}, LineEndCase{"CrOnly", "\ra\rb\r"},
        LineEndCase{"CrLfStays", "a\r\nb\r\n"}, LineEndCase{"Mixed", "\n\r\n\r\r\n\n\n\r\r"},
        // Line ends on either side of the eight-byte steps, and other control bytes.
        LineEndCase{"AtEveryPlaceOfAStep",
                    "abcdefg\nhijklmno\r\npqrstuvwxyz\n0123456\r\r89\t\x01\x0e\x0c."
                    "the quick brown fox\njumps"},
        LineEndCase{"AtEveryPlaceOfASixteenByteStep",
                    MarksAtEveryPlace({"\n", "\r", "\r\n", "\n\r", "\t"})},
        LineEndCase{"Utf8AtEveryPlaceOfASixteenByteStep",
                    MarksAtEveryPlace({"\r\n", "\xe3\x81\xad", "\n", "\xc3\xa9"})},
        LineEndCase{"Cp932AtEveryPlaceOfASixteenByteStep",
                    MarksAtEveryPlace({"\r\n", "\x82\xcb", "\r", "\xb1"})},
        // No byte below 0x40 to end a piece after: pairs whose second byte is a
        // letter, stray lead bytes, kana, letters.
        LineEndCase{"Cp932WithoutAByteBelow0x40",
                    MarksAtEveryPlace({"\x82\xcb", "\x83\x41", "\x81", "\xb1", "\xe0", "\xfd"})},
        LineEndCase{"Utf8WithoutAByteBelow0x40",
                    MarksAtEveryPlace({"\xe3\x81\xad", "\xc3\xa9", "\xf0\x9f\x98\x80"})},
        LineEndCase{"CrOnlyLineEnds", MarksAtEveryPlace({"\r", "\r\r", "\r\n\r"})},
        LineEndCase{"ByteOrderMarkThenLf", "\xef\xbb\xbf\nx\r"},
        LineEndCase{"Utf8", "\xe3\x81\xad\ncat\r\xe3\x81\x93\r\n"},
        LineEndCase{"Cp932", "\x82\xcb\n\x82\xb1\rcat\r\n"},
        // A stray lead byte never takes the line end after it.
        LineEndCase{"Cp932LeadByteBeforeLineEnd", "\x82\n\x82\r\x82"}, LineEndCase{"Empty", ""}),
    kivo_test::CaseName());

std::string Repeat(std::string_view part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

// The window less `bytes` ASCII letters, so that what follows begins that far before its end.
std::string LettersUpTo(std::size_t before_end) {
    return std::string(kivo::core::kRecognitionWindow - before_end, 'a');
}

std::u16string Letters(std::size_t count) { return std::u16string(count, u'a'); }

struct StreamCase {
    const char* name;
    std::string bytes;
    std::u16string expected;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StreamEncoding : public testing::TestWithParam<StreamCase> {};

// A stream's first 64 KiB decide its encoding, whatever pieces it comes in.
TEST_P(StreamEncoding, IsDecidedByTheFirstBytes) {
    const std::string& bytes = GetParam().bytes;
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{4096}, bytes.size()})
        EXPECT_EQ(
            kivo_test::DecodeInPieces(kivo::core::TextDecoder(kivo::core::LoneLineEnds::kKeep),
                                      bytes, std::max<std::size_t>(piece, 1)),
            GetParam().expected)
            << "pieces of " << piece;
    // A stream no longer than the window is read as a file known whole.
    if (bytes.size() <= kivo::core::kRecognitionWindow) {
        EXPECT_EQ(DecodeRecognised(bytes), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextEncoding, StreamEncoding,
    testing::Values(
        StreamCase{"Empty", "", u""},
        StreamCase{"Utf8WithByteOrderMark", "\xef\xbb\xbf\xe3\x81\xad\x63", u"ねc"},
        StreamCase{"Cp932KeepsTheByteOrderMarkBytes", "\xef\xbb\xbf\x82\xcb",
                   kivo::core::DecodeCp932("\xef\xbb\xbf") + u"ね"},
        // Cut inside a character at its end, a stream is not UTF-8, as a file is not.
        StreamCase{"Utf8CutAtTheEndIsCp932", "ab\xe3\x81", kivo::core::DecodeCp932("ab\xe3\x81")},
        StreamCase{"ByteThatIsNotUtf8AtTheWindowsLastPlace", LettersUpTo(1) + "\x82\xcb",
                   Letters(kivo::core::kRecognitionWindow - 1) + u"ね"},
        StreamCase{"ByteThatIsNotUtf8PastTheWindow", "\xe3\x81\xad" + LettersUpTo(3) + "\x82\xcb",
                   std::u16string(u"ね")
                       .append(Letters(kivo::core::kRecognitionWindow - 3))
                       .append(u"\uFFFD\uFFFD")},
        // ASCII alone decides for UTF-8: what comes after the window is then read as UTF-8,
        // and the second byte of a CP932 pair may be a letter of its own.
        StreamCase{"AsciiWindowThenCp932", LettersUpTo(0) + "\x82\x61",
                   Letters(kivo::core::kRecognitionWindow) + u"\uFFFDa"},
        // A character that begins inside the window counts whole, wherever the window ends.
        StreamCase{"Utf8CharacterAcrossTheWindowsEnd", LettersUpTo(1) + "\xe3\x81\xad\xff",
                   Letters(kivo::core::kRecognitionWindow - 1) + u"ね\uFFFD"},
        StreamCase{
            "Cp932PairAcrossTheWindowsEnd", LettersUpTo(1) + "\xe3\x81x",
            Letters(kivo::core::kRecognitionWindow - 1) + kivo::core::DecodeCp932("\xe3\x81x")},
        StreamCase{"LongCp932", Repeat("\x82\xcb", kivo::core::kRecognitionWindow),
                   std::u16string(kivo::core::kRecognitionWindow, u'ね')}),
    kivo_test::CaseName());

struct InputsCase {
    const char* name;
    std::vector<std::string> inputs;
    std::u16string expected;
};

void PrintTo(const InputsCase& c, std::ostream* os) { *os << c.name; }

class SeveralInputs : public testing::TestWithParam<InputsCase> {};

// Inputs one after another: each is recognised on its own, and a line end goes on from one into
// the next.
TEST_P(SeveralInputs, AreDecodedEachOnItsOwnAsOneText) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{64}}) {
        kivo::core::TextDecoder decoder(kivo::core::LoneLineEnds::kAsCrLf);
        std::u16string text;
        for (const std::string& input : GetParam().inputs) {
            for (std::size_t at = 0; at < input.size(); at += piece)
                decoder.Decode(std::string_view(input).substr(at, piece), text);
            decoder.EndInput(text);
        }
        decoder.Finish(text);
        EXPECT_EQ(text, GetParam().expected) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextEncoding, SeveralInputs,
    testing::Values(
        InputsCase{"CrLfAcrossInputs", {"a\r", "\nb"}, u"a\r\nb"},
        InputsCase{"CrLfAcrossAnEmptyInputAndAByteOrderMark",
                   {"a\r", "", "\xef\xbb\xbf", "\xef\xbb\xbf\nb"},
                   u"a\r\nb"},
        InputsCase{"LoneEndsAtTheEdges", {"\na\r", "b\n"}, u"\r\na\r\nb\r\n"},
        InputsCase{"Utf8ThenCp932", {"\xe2\x80\x9cin\r", "\x82\xcb\n"}, u"\u201Cin\r\nね\r\n"},
        // A character cut between two inputs is whole in neither.
        InputsCase{"CharacterCutBetweenInputs",
                   {"\xe3\x81", "\xad"},
                   kivo::core::DecodeCp932("\xe3\x81") + kivo::core::DecodeCp932("\xad")}),
    kivo_test::CaseName());

// Recognising a stream relies on this: up to its first byte outside ASCII, it reads the same in
// either encoding.
TEST(TextEncoding, Cp932ReadsAsciiAsItself) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(kivo::core::DecodeCp932(ascii), kivo::core::DecodeUtf8(ascii));
    EXPECT_EQ(kivo::core::DecodeUtf8(ascii), std::u16string(ascii.begin(), ascii.end()));
}

TEST(TextEncoding, Cp932HalfWidthKanaAndAsciiAreSingleBytes) {
    EXPECT_EQ(kivo::core::DecodeCp932("\xb1\xb2~\\"), u"ｱｲ~\\");
}

TEST(TextEncoding, DecimalText) {
    EXPECT_EQ(kivo::core::DecimalText(0), u"0");
    EXPECT_EQ(kivo::core::DecimalText(-496), u"-496");
    EXPECT_EQ(kivo::core::DecimalText(2147483647), u"2147483647");
}

// Every byte alone and every pair of bytes, each between ASCII neighbours, decode as iconv does.
TEST(TextEncoding, Cp932TableAgreesWithIconvOnEveryPair) {
    std::string bytes;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            bytes += ',';
            bytes += static_cast<char>(first);
            bytes += static_cast<char>(second);
        }
        bytes += static_cast<char>(first);  // a lead byte at the very end, too
        ASSERT_EQ(kivo::core::DecodeCp932(bytes), kivo_test::ReferenceCp932(bytes))
            << "first " << first;
        bytes.clear();
    }
}

}  // namespace
