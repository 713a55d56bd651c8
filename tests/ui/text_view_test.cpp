// What the text boxes show of long texts: the end of every text can be reached, and a triple
// click selects one line, on the real window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "case_name.h"
#include "engine/decimal_text.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

// The caret's rectangle at the end of the text, in the box's viewport.
QRect TextEndRect(QPlainTextEdit& box) {
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    return box.cursorRect(end);
}

// The last line is on view, and at the bottom of the view unless the whole text fits. (Scrolled
// to a line, the box may leave the lowest pixel row of that line under its edge.)
void ExpectShowsLastLine(QPlainTextEdit& box) {
    QCoreApplication::processEvents();
    const QRect end = TextEndRect(box);
    const QRect view = box.viewport()->rect();
    EXPECT_TRUE(end.top() >= view.top() && end.bottom() <= view.bottom() + 2)
        << "end at y " << end.top() << " in a view of " << view.height();
    if (box.verticalScrollBar()->maximum() > 0) {
        EXPECT_GT(end.bottom(), view.bottom() - 2 * end.height());
    }
}

void ScrollToTop(QPlainTextEdit& box) {
    box.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(box.viewport()->rect().contains(TextEndRect(box)));
}

class LongTextTest;

struct LongTextCase {
    const char* name;
    // Fills one of the boxes with a long text and returns that box.
    QPlainTextEdit& (LongTextTest::*fill)(frmMain&);
};

void PrintTo(const LongTextCase& c, std::ostream* out) { *out << c.name; }

class LongTextTest : public WindowTest, public ::testing::WithParamInterface<LongTextCase> {
  public:
    // A run shorter than the interval reaches the box in one piece, as a short run does.
    LongTextTest() { yield_interval_ms = 60000; }

    QPlainTextEdit& RunAtLevel20(frmMain& form) { return Run(form, 25, 20); }
    QPlainTextEdit& UnlimitedRun(frmMain& form) { return Run(form, 300, 21); }
    // Wrapped anywhere, as its lines have no place to break.
    QPlainTextEdit& RunOfLongRenderings(frmMain& form) {
        LoadDictionaryRenderingCatAs(QByteArray(20'000, 'x'));
        return RunAtLevel20(form);
    }
    QPlainTextEdit& CancelledRun(frmMain& form) {
        QObject::connect(form.txtQ, &QPlainTextEdit::textChanged, form.cmdCancel, [&form] {
            if (form.txtQ->blockCount() > 4) form.cmdCancel->click();
        });
        return Run(form, 300, 21);
    }
    QPlainTextEdit& DroppedFile(frmMain& form) {
        QByteArray lines;
        for (int i = 1; i <= 100; ++i) lines += "line " + QByteArray::number(i) + "\r\n";
        WriteFile(QStringLiteral("lines.txt"), lines);
        EXPECT_TRUE(
            DragAndDrop(form.txtE->viewport(), *FileList({QStringLiteral("lines.txt")})).dropped);
        return *form.txtE;
    }

  private:
    QPlainTextEdit& Run(frmMain& form, int sentences, int level) {
        SetInputText((kCatText + u' ').repeated(sentences));
        form.sldTransLv->setValue(level);
        QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
        return *form.txtQ;
    }
};

// After the run or the drop the caret stands at the end, and the box shows it; the scroll bar
// reaches the last line from the top, and so does Ctrl+End.
TEST_P(LongTextTest, EndOfTheTextIsOnViewAndReachable) {
    frmMain& form = StartWindow();
    QPlainTextEdit& box = (this->*GetParam().fill)(form);
    EXPECT_TRUE(box.textCursor().atEnd());
    ExpectShowsLastLine(box);

    ScrollToTop(box);
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
    ExpectShowsLastLine(box);

    ScrollToTop(box);
    box.moveCursor(QTextCursor::Start);
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(box.textCursor().atEnd());
    ExpectShowsLastLine(box);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, LongTextTest,
    ::testing::Values(LongTextCase{"RunAtLevel20", &LongTextTest::RunAtLevel20},
                      LongTextCase{"UnlimitedRun", &LongTextTest::UnlimitedRun},
                      LongTextCase{"RunOfLongRenderings", &LongTextTest::RunOfLongRenderings},
                      LongTextCase{"CancelledRun", &LongTextTest::CancelledRun},
                      LongTextCase{"DroppedFile", &LongTextTest::DroppedFile}),
    kivo_test::CaseName());

// Three clicks on a line of the output select that line and its line break, wherever the line
// lies in the box.
TEST_F(WindowTest, TripleClickSelectsOneLine) {
    frmMain& form = StartWindow();
    QPlainTextEdit& box = *form.txtQ;
    kivo::ui::TextBoxSink output(box);
    output.SetText(u"");
    for (int i = 1; i <= 40; ++i) output.Append(u"line " + kivo::core::DecimalText(i) + u"\r\n");
    output.Flush();
    for (const int line : {1, 3, 20, 40}) {
        SCOPED_TRACE(line);
        const QString text = QStringLiteral("line %1\n").arg(line);
        QTextCursor at(box.document());
        at.setPosition(static_cast<int>(box.toPlainText().indexOf(text)));
        box.setTextCursor(at);
        const QPoint point = box.cursorRect().center() + QPoint(2, 0);
        QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(box.textCursor().selection().toPlainText(), text);
    }
}

}  // namespace
}  // namespace kivo_ui_test
