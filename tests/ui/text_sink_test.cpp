// The text box and status panel as the engine's text sinks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <string>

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
                      AppendCase{u"a\r\n", u"", u"a\r\n"}));

TEST(TextBoxSinkTest, AppendLeavesTheLinesAlreadyThereInPlace) {
    QPlainTextEdit box;
    TextBoxSink sink(box);
    sink.SetText(u"first\r\nsecond");
    box.document()->firstBlock().setUserState(42);  // lost if the whole text were replaced
    sink.Append(u"\r\n\r\nthird");
    EXPECT_EQ(box.document()->firstBlock().userState(), 42);
    EXPECT_EQ(sink.Text(), u"first\r\nsecond\r\n\r\nthird");
}

TEST(LabelSinkTest, ReplacesAndReadsTheWholeText) {
    QLabel panel;
    LabelSink sink(panel);
    sink.SetText(u"TransLv: 3/∞");
    EXPECT_EQ(panel.text(), QStringLiteral("TransLv: 3/∞"));
    sink.Append(u"!");
    EXPECT_EQ(sink.Text(), u"TransLv: 3/∞!");
    sink.SetText(u"");
    EXPECT_TRUE(sink.IsEmpty());
}

}  // namespace
}  // namespace kivo_ui_test
