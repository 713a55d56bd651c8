// The text box and status panel as the engine's text sinks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <utility>

#include "engine/text_encoding.h"
#include "ui/window_text_sinks.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::LabelSink;
using kivo::ui::TextBoxSink;

struct AppendCase {
    std::u16string before;
    std::u16string tail;
    std::u16string after;  // as read back: every line break is CR LF
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    const auto visible = [](const std::u16string& text) {
        std::string shown;
        for (const char byte : kivo::core::EncodeUtf8(text))
            shown += byte == '\r'   ? std::string("\\r")
                     : byte == '\n' ? "\\n"
                                    : std::string(1, byte);
        return shown;
    };
    *os << '"' << visible(c.before) << "\" + \"" << visible(c.tail) << '"';
}

class TextBoxAppendTest : public ::testing::TestWithParam<AppendCase> {};

// Append must give what reading the box and replacing it with the text plus the tail gives.
TEST_P(TextBoxAppendTest, AppendEqualsReadAndReplace) {
    const AppendCase& c = GetParam();
    QPlainTextEdit appended, replaced;
    TextBoxSink by_append(appended), by_replace(replaced);
    by_append.SetText(c.before);
    by_replace.SetText(c.before);

    by_append.Append(c.tail);
    by_replace.SetText(by_replace.Text() + c.tail);

    // Counted before the tail reaches the box, and after: each line break is one character.
    const auto length = static_cast<int>(QString(kivo::ui::ToQString(c.after))
                                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                             .size());
    EXPECT_EQ(by_append.Length(), length);
    by_append.Flush();
    EXPECT_EQ(by_append.Length(), length);
    EXPECT_EQ(by_append.Text(), c.after);
    EXPECT_EQ(by_replace.Text(), c.after);
    EXPECT_EQ(by_append.IsEmpty(), c.after.empty());
}

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, TextBoxAppendTest,
    ::testing::Values(AppendCase{u"", u"", u""}, AppendCase{u"", u"ねこ", u"ねこ"},
                      AppendCase{u"ねこ", u"\r\n\r\nいぬ", u"ねこ\r\n\r\nいぬ"},
                      AppendCase{u"a\r\n", u"\r\nb", u"a\r\n\r\nb"},
                      AppendCase{u"", u"\r\n!!!x!!!", u"\r\n!!!x!!!"},
                      // A lone CR or LF is a line break too, and reads back as CR LF.
                      AppendCase{u"a\r", u"\nb", u"a\r\n\r\nb"},
                      AppendCase{u"a\nb", u"c\rd", u"a\r\nbc\r\nd"},
                      AppendCase{u"a\r\n", u"", u"a\r\n"},
                      // U+FEFF is a character like any other, also at the start.
                      AppendCase{u"\ufeffa", u"\r\n\ufeffb", u"\ufeffa\r\n\ufeffb"}));

// Two appends must give what two rounds of reading and replacing give, also where a CR ends the
// first and an LF begins the second: read back, that CR is already a CR LF.
TEST(TextBoxSinkTest, TwoAppendsEqualTwoReadsAndReplaces) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a\r", u"\nb"}, {u"a\r\n", u"\r\nb"}, {u"a\r", u"b"}, {u"a", u"\nb"}, {u"\r", u"\n"}};
    for (const auto& [first, second] : cases) {
        QPlainTextEdit appended, replaced;
        TextBoxSink by_append(appended), by_replace(replaced);
        by_append.Append(first);
        by_append.Append(second);
        by_replace.SetText(by_replace.Text() + first);
        by_replace.SetText(by_replace.Text() + second);
        EXPECT_EQ(by_append.Text(), by_replace.Text())
            << ::testing::PrintToString(AppendCase{first, second, u""});
    }
}

// Many appends between two reads, over many lines: the box takes them in one insertion, in blocks
// of several lines, and reads back every line break as CR LF; also when they are more than one
// piece of pending text holds.
TEST(TextBoxSinkTest, ManyAppendsReadBackLineForLine) {
    for (const int appends : {100, 20000}) {
        SCOPED_TRACE(appends);
        QPlainTextEdit box;
        TextBoxSink sink(box);
        std::u16string expected = u"start";
        sink.SetText(expected);
        for (int i = 0; i < appends; ++i) {
            const std::u16string tail =
                u"\r\n\r\nねこ" + std::u16string(1, char16_t(u'0' + i % 10));
            sink.Append(tail);
            expected += tail;
            EXPECT_FALSE(sink.IsEmpty());
        }
        EXPECT_EQ(sink.Text(), expected);
        EXPECT_EQ(box.toPlainText().count(u'\n'), 2 * appends);
        // The scroll bar's range comes from the lines the document counts.
        EXPECT_EQ(box.document()->lineCount(), 2 * appends + 1);
    }
}

TEST(TextBoxSinkTest, AppendLeavesTheLinesAlreadyThereInPlace) {
    QPlainTextEdit box;
    TextBoxSink sink(box);
    sink.SetText(u"first\r\nsecond");
    box.document()->firstBlock().setUserState(42);  // lost if the whole text were replaced
    sink.Append(u"\r\n\r\nthird");
    sink.Flush();
    EXPECT_EQ(box.document()->firstBlock().userState(), 42);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("first\nsecond\n\nthird"));
}

TEST(TextBoxSinkTest, PendingTextReachesTheBoxWhenTheSinkGoes) {
    QPlainTextEdit box;
    {
        TextBoxSink sink(box);
        sink.Append(u"ねこ");
        EXPECT_TRUE(box.toPlainText().isEmpty());
    }
    EXPECT_EQ(box.toPlainText(), QStringLiteral("ねこ"));
}

// The box's text reads as Qt's plain text with CR LF line ends: block and line separators both
// read as line ends and a no-break space as a blank, in blocks that hold them and in blocks that
// do not.
TEST(PlainTextWithCrLfTest, ReadsAsQtsPlainTextWithCrLf) {
    const std::u16string contents[] = {
        u"",
        u"\n",
        u"\n\n",
        u"plain English, no line end",
        u"first\nsecond\n",
        u"a\u2028b\u2028",
        u"no\u00a0break\nねこ\u2028\u00a0いぬ\n\nlast",
    };
    for (const std::u16string& text : contents) {
        QTextDocument document;
        QTextCursor(&document).insertText(kivo::ui::ToQString(text));
        const QString expected = document.toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        EXPECT_EQ(kivo::ui::ToQString(kivo::ui::PlainTextWithCrLf(document)), expected)
            << ::testing::PrintToString(AppendCase{text, u"", u""});
    }
}

TEST(LabelSinkTest, ShowsTheLatestTextAtFlushAndReadsItBackAtOnce) {
    QLabel panel(QStringLiteral("before"));
    LabelSink sink(panel);
    EXPECT_EQ(sink.Text(), u"before");
    sink.SetText(u"TransLv: 1/∞");
    sink.SetText(u"TransLv: 3/∞");
    EXPECT_EQ(sink.Text(), u"TransLv: 3/∞");
    sink.Flush();
    EXPECT_EQ(panel.text(), QStringLiteral("TransLv: 3/∞"));
    sink.SetText(u"");
    EXPECT_TRUE(sink.IsEmpty());
    sink.Flush();
    EXPECT_TRUE(panel.text().isEmpty());
}

}  // namespace
}  // namespace kivo_ui_test
