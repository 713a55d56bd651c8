#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "engine/cp932_reference.h"
#include "engine/decimal_text.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, RejectsIllFormedSequences) {
    EXPECT_EQ(neu::IsValidUtf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(TextEncoding, Utf8Validity,
                         testing::Values(Utf8Case{"Ascii", "plain text\r\n", true},
                                         Utf8Case{"Japanese", "\xe7\xbf\xbb\xe8\xa8\xb3", true},
                                         Utf8Case{"FourBytes", "\xf0\x9f\x98\x80", true},
                                         Utf8Case{"Overlong", "\xc0\xaf", false},
                                         Utf8Case{"OverlongThreeBytes", "\xe0\x80\xaf", false},
                                         Utf8Case{"Surrogate", "\xed\xa0\x80", false},
                                         Utf8Case{"AboveUnicode", "\xf4\x90\x80\x80", false},
                                         Utf8Case{"Truncated", "\xe7\xbf", false},
                                         Utf8Case{"LoneContinuation", "a\x80", false},
                                         Utf8Case{"ShiftJisBytes", "\x82\xcb\x82\xb1", false}),
                         kivo_test::CaseName());

TEST(TextEncoding, Utf8OrCp932PicksByValidity) {
    EXPECT_EQ(neu::DecodeUtf8OrCp932("\xef\xbb\xbf\xe3\x81\xad\x63"), u"ねc");  // BOM dropped
    EXPECT_EQ(neu::DecodeUtf8OrCp932("\x82\xcb\x63"), u"ねc");                  // Shift-JIS
    EXPECT_EQ(neu::DecodeUtf8OrCp932(""), u"");
}

TEST(TextEncoding, Utf8RoundTripAndUnpairedSurrogates) {
    const std::u16string text = u"a翻訳\U0001F600z";
    EXPECT_EQ(neu::DecodeUtf8(neu::EncodeUtf8(text)), text);
    EXPECT_EQ(neu::EncodeUtf8(std::u16string(1, u'\xD800') + u"x"), "\xef\xbf\xbdx");
    EXPECT_EQ(neu::DecodeUtf8("a\xff"
                              "b"),
              u"a\uFFFDb");
}

TEST(TextEncoding, CrLfCanBeWrittenAsLf) {
    EXPECT_EQ(neu::EncodeUtf8(u"a\r\nね\rc\n\r", neu::LineEnds::kCrLfAsLf), "a\nね\rc\n\r");
    EXPECT_EQ(neu::EncodeUtf8(u"a\r\n"), "a\r\n");
}

TEST(TextEncoding, Cp932HalfWidthKanaAndAsciiAreSingleBytes) {
    EXPECT_EQ(neu::DecodeCp932("\xb1\xb2~\\"), u"ｱｲ~\\");
}

TEST(TextEncoding, DecimalText) {
    EXPECT_EQ(neu::DecimalText(0), u"0");
    EXPECT_EQ(neu::DecimalText(-496), u"-496");
    EXPECT_EQ(neu::DecimalText(2147483647), u"2147483647");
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
        ASSERT_EQ(neu::DecodeCp932(bytes), kivo_test::ReferenceCp932(bytes)) << "first " << first;
        bytes.clear();
    }
}

}  // namespace
