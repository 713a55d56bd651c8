// Files dropped on the real window, the select-all keys and the caret of the output box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <functional>
#include <memory>
#include <utility>

#include "case_name.h"
#include "ui/common_controls.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

// Sends drops, key presses and pastes to the real window and checks what they leave in its two
// text boxes. A typical drop test starts the window, writes a file in the current folder, puts
// known text in the input box with the caret at its start, drops the file, then compares text and
// caret. A file that can be read moves the caret even if it brings no text, so the caret tells a
// read file from one passed over. The later tests cover line wrapping, a drop in the middle of a
// run, the select-all keys and the output box's caret.
const QString kThreeLines = QStringLiteral("a\r\nb\r\nc");
const QString kEarlierInput = QStringLiteral("earlier input");

std::unique_ptr<QMimeData> DraggedText(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// The helpers go through window, so a test has to call StartWindow before it uses them.
class IntakeTest : public WindowTest {
  protected:
    QString InputText() const {
        return kivo::ui::ToQString(kivo::ui::TextBoxSink(*window->txtE).Text());
    }

    // The caret of `box` stands after its last character, with nothing selected.
    static void ExpectCaretAtEnd(const QPlainTextEdit& box) {
        const QTextCursor caret = box.textCursor();
        EXPECT_FALSE(caret.hasSelection());
        EXPECT_TRUE(caret.atEnd());
    }

    // The input box holds `text` with the caret at its start.
    void PrepareInput(const QString& text) const {
        SetInputText(text);
        // A caret found at the end after a drop was therefore moved there by the drop.
        window->txtE->moveCursor(QTextCursor::Start);
    }

    // With no target the drop goes to the input box, through its viewport, since a scroll area
    // receives drag events there. The mime data is a temporary that lives until DragAndDrop has
    // returned.
    DragOutcome DropFiles(const QStringList& paths, QWidget* target = nullptr) const {
        return DragAndDrop(target ? target : window->txtE->viewport(), *FileList(paths));
    }
};

// The six drop targets, as the pointer meets them: the text boxes through their viewports.
struct Target {
    const char* name;
    // A function and not a pointer, because the parameters are built before any window exists;
    // each test applies it to its own form.
    std::function<QWidget*(frmMain&)> widget;
};

// GoogleTest finds this by the type's namespace and prints the name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

class DropTargetTest : public IntakeTest, public ::testing::WithParamInterface<Target> {};

TEST_P(DropTargetTest, ThreeLineFileReplacesTheInputOnly) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("three.txt"), "a\r\nb\r\nc\r\n");
    PrepareInput(kEarlierInput);
    const QString output_before = OutputText();
    const QString panel2 = PanelText(2), panel3 = PanelText(3);

    const DragOutcome outcome = DropFiles({QStringLiteral("three.txt")}, GetParam().widget(form));
    // Offered a move, the window still takes a copy: the source must not delete the file.
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    EXPECT_EQ(outcome.action, Qt::CopyAction);
    EXPECT_TRUE(QFile::exists(QStringLiteral("three.txt")));

    // The file ends with a line end, yet no fourth, empty line comes of it.
    EXPECT_EQ(InputText(), kThreeLines);
    ExpectCaretAtEnd(*form.txtE);
    EXPECT_EQ(OutputText(), output_before);
    EXPECT_EQ(PanelText(2), panel2);
    EXPECT_EQ(PanelText(3), panel3);
    EXPECT_EQ(form.TabStrip->SelectedTab(), 1);
    EXPECT_EQ(beeps, 0);
}

TEST_P(DropTargetTest, DragsWithoutALocalFileAreRefusedAndChangeNothing) {
    frmMain& form = StartWindow();
    PrepareInput(kEarlierInput);
    const QString output_before = OutputText();
    for (const std::unique_ptr<QMimeData>& data :
         {DraggedText(QStringLiteral("dragged")),
          Urls({QUrl(QStringLiteral("https://example.org/page.txt"))})}) {
        const DragOutcome outcome = DragAndDrop(GetParam().widget(form), *data);
        EXPECT_FALSE(outcome.entered);
        EXPECT_FALSE(outcome.dropped);
    }
    EXPECT_EQ(InputText(), kEarlierInput);
    EXPECT_EQ(OutputText(), output_before);
}

INSTANTIATE_TEST_SUITE_P(
    SixTargets, DropTargetTest,
    ::testing::Values(Target{"Window", [](frmMain& f) -> QWidget* { return &f; }},
                      Target{"cmdTrans", [](frmMain& f) -> QWidget* { return f.cmdTrans; }},
                      Target{"txtE", [](frmMain& f) { return f.txtE->viewport(); }},
                      Target{"txtQ", [](frmMain& f) { return f.txtQ->viewport(); }},
                      Target{"imgE", [](frmMain& f) -> QWidget* { return f.imgE; }},
                      Target{"imgQ", [](frmMain& f) -> QWidget* { return f.imgQ; }}),
    kivo_test::CaseName());

// As file managers and browsers may write them: with this machine named as the host. Another
// host's file is not one of ours, even where its path names one here.
TEST_F(IntakeTest, FileUrlsNamingThisMachineAreLocalFiles) {
    // The space and the percent sign are escaped in the URL, the latter as %25, so the window has
    // to undo the escapes to find the file.
    WriteFile(QStringLiteral("named 100%.txt"), "cat in ink");
    const QString path = QFileInfo(QStringLiteral("named 100%.txt")).absoluteFilePath();
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const QString this_host = QString::fromLocal8Bit(name);
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("LocalHost."),
                                QStringLiteral("127.0.0.1"), QStringLiteral("::1"), this_host}) {
        SCOPED_TRACE(host.toStdString());
        StartWindow();
        QUrl url = QUrl::fromLocalFile(path);
        url.setHost(host);
        EXPECT_TRUE(DragAndDrop(window->txtE->viewport(), *Urls({url})).dropped);
        EXPECT_EQ(InputText(), QStringLiteral("cat in ink"));
    }
    // Finds the slash after the first folder. For /tmp/abc/f.txt root_end is 4, so the host
    // becomes tmp and the URL's path /abc/f.txt; joined as //tmp/abc/f.txt that would open the
    // same file. The assertion rules out a path with one slash, for which indexOf gives -1.
    const qsizetype root_end = path.indexOf(u'/', 1);
    ASSERT_GT(root_end, 0);
    // The first folder of the path as the host: //tmp/x is /tmp/x to the system.
    for (const QString& host : {path.mid(1, root_end - 1), this_host + u'x'}) {
        SCOPED_TRACE(host.toStdString());
        StartWindow();
        QUrl url = QUrl::fromLocalFile(path.mid(root_end));
        url.setHost(host);
        // The second host is this machine's name with a letter added, so a match on the beginning
        // alone is not enough.
        EXPECT_FALSE(DragAndDrop(window->txtE->viewport(), *Urls({url})).entered);
        EXPECT_EQ(InputText(), QString());
    }
}

TEST_F(IntakeTest, AFileNameThatIsNotUtf8IsReadAsItIsSpelled) {
    WriteFileNamedInBytes(kShiftJisName, "cat in ink");
    StartWindow();
    EXPECT_TRUE(
        DragAndDrop(window->txtE->viewport(), *Urls({FileUrlInCurrentFolder(kShiftJisName)}))
            .dropped);
    EXPECT_EQ(InputText(), QStringLiteral("cat in ink"));
}

// Each names a file here only when read loosely: an invalid URL, a relative path, a name cut at a
// NUL byte, and a name with a slash in it. None is read, and the pointer shows that the drag is
// refused.
TEST_F(IntakeTest, FileUrlsThatNameNoFileAreRefused) {
    WriteFile(QStringLiteral("notes.txt"), "private notes");
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("sub")));
    WriteFile(QStringLiteral("sub/notes.txt"), "private notes");
    const QByteArray here = QUrl::toPercentEncoding(QDir::currentPath(), "/");
    for (const QByteArray& url :
         {"file://%2F" + here.mid(1) + "/notes.txt", QByteArray("file:notes.txt"),
          "file://" + here + "/notes.txt%00.png", "file://" + here + "/sub%2Fnotes.txt",
          "file://" + here + "/sub%2fnotes.txt"}) {
        SCOPED_TRACE(url.toStdString());
        StartWindow();
        PrepareInput(kEarlierInput);
        EXPECT_FALSE(
            DragAndDrop(window->txtE->viewport(), *Urls({QUrl::fromEncoded(url)})).entered);
        EXPECT_EQ(InputText(), kEarlierInput);
    }
}

TEST_F(IntakeTest, EmptyFileKeepsTheInputAndMovesTheCaretToItsEnd) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("empty.txt"), "");
    PrepareInput(kEarlierInput);
    DropFiles({QStringLiteral("empty.txt")});
    EXPECT_EQ(InputText(), kEarlierInput);
    ExpectCaretAtEnd(*form.txtE);
}

TEST_F(IntakeTest, SeveralFilesLeaveTheLastThatYieldedALine) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("first.txt"), "first\r\n");
    WriteFile(QStringLiteral("second.txt"), "second");
    WriteFile(QStringLiteral("empty.txt"), "");
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder")));
    // Opening a pipe for reading normally waits until a writer appears, so a window that opened it
    // plainly would hang the test.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    PrepareInput(kEarlierInput);
    // A folder, a missing file and a named pipe with no writer are passed over without waiting.
    DropFiles({QStringLiteral("first.txt"), QStringLiteral("second.txt"),
               QStringLiteral("empty.txt"), QStringLiteral("folder"), QStringLiteral("missing.txt"),
               QStringLiteral("pipe")});
    EXPECT_EQ(InputText(), QStringLiteral("second"));
    ExpectCaretAtEnd(*form.txtE);

    // Here the names that cannot be read come first: they must not stop the file after them.
    DropFiles({QStringLiteral("folder"), QStringLiteral("missing.txt"), QStringLiteral("pipe"),
               QStringLiteral("first.txt")});
    EXPECT_EQ(InputText(), QStringLiteral("first"));
}

TEST_F(IntakeTest, UnreadableFilesChangeNothing) {
    StartWindow();
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    PrepareInput(kEarlierInput);
    const QTextCursor caret_before = window->txtE->textCursor();
    DropFiles({QStringLiteral("folder"), QStringLiteral("missing.txt"), QStringLiteral("pipe")});
    EXPECT_EQ(InputText(), kEarlierInput);
    // PrepareInput left the caret at the start; reading even an empty file would have moved it to
    // the end.
    EXPECT_EQ(window->txtE->textCursor(), caret_before);
}

struct FileCase {
    const char* name;
    QByteArray bytes;
    QString input;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class DroppedFileTextTest : public IntakeTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DroppedFileTextTest, InputHoldsTheFilesText) {
    StartWindow();
    WriteFile(QStringLiteral("dropped.txt"), GetParam().bytes);
    PrepareInput(kEarlierInput);
    DropFiles({QStringLiteral("dropped.txt")});
    EXPECT_EQ(InputText(), GetParam().input);
    ExpectCaretAtEnd(*window->txtE);
}

// Each line takes width + 2 bytes, and the last one ends with \r\n too: Lines(33, 1000) is 33,066
// bytes.
QByteArray Lines(int count, int width) { return (QByteArray(width, 'a') + "\r\n").repeated(count); }

// No line end follows the last line, just as the input box is expected to hold it: JoinedLines(32,
// 1000) has 32,062 characters.
QString JoinedLines(int count, int width) {
    return QStringList(count, QString(width, u'a')).join(QStringLiteral("\r\n"));
}

// A file of line ends alone empties the input, whereas a file of no bytes keeps it. The last two
// cases expect the same Japanese word from different bytes: the UTF-8 byte order mark is dropped,
// and text that is not valid UTF-8 is read as code page 932.
INSTANTIATE_TEST_SUITE_P(
    Files, DroppedFileTextTest,
    ::testing::Values(FileCase{"LeadingEmptyLinesVanish", "\r\n\r\nx\r\n", QStringLiteral("x")},
                      FileCase{"InnerEmptyLineKept", "x\r\n\r\ny", QStringLiteral("x\r\n\r\ny")},
                      FileCase{"OnlyLineEndsEmptyTheInput", "\r\n\r\n", QString()},
                      FileCase{"ThirtyThreeLinesOfAThousandGiveThirtyTwo", Lines(33, 1000),
                               JoinedLines(32, 1000)},
                      FileCase{"Utf8",
                               "\xEF\xBB\xBF"
                               "cat \xE3\x81\xAD\xE3\x81\x93\n",
                               QStringLiteral("cat ねこ")},
                      FileCase{"Cp932", "cat \x82\xcb\x82\xb1\r\nink",
                               QStringLiteral("cat ねこ\r\nink")}),
    kivo_test::CaseName());

// A million characters with no place to break a line: laid out at word boundaries, the box
// would take minutes, so it wraps them anywhere; the next ordinary file wraps at words again.
TEST_F(IntakeTest, HugeLineWithoutBreaksIsWrappedAnywhere) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("huge.txt"), QByteArray(1'500'000, 'a'));
    WriteFile(QStringLiteral("words.txt"), "cat in ink");
    DropFiles({QStringLiteral("huge.txt")});
    // characterCount also counts the separator that closes the last paragraph, hence the - 1. The
    // file has 1,500,000 characters, of which the box takes 1,000,000.
    EXPECT_EQ(form.txtE->document()->characterCount() - 1, 1'000'000);
    EXPECT_EQ(form.txtE->wordWrapMode(), QTextOption::WrapAnywhere);
    DropFiles({QStringLiteral("words.txt")});
    EXPECT_EQ(InputText(), QStringLiteral("cat in ink"));
    EXPECT_EQ(form.txtE->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// The same for a line pasted or typed into the box, which keeps the box wrapping anywhere until
// its text is short again.
TEST_F(IntakeTest, PastedLineWithoutBreaksIsWrappedAnywhere) {
    frmMain& form = StartWindow();
    QPlainTextEdit& box = *form.txtE;
    box.setFocus();
    QGuiApplication::clipboard()->setText(QString(300'000, u'a'));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.document()->characterCount() - 1, 300'000);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    QTest::keyClicks(&box, "bc");  // still one long run
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    // Selecting everything makes the typed words replace the long run, so the text is short again
    // when the wrapping is checked.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, "cat in ink");
    EXPECT_EQ(InputText(), QStringLiteral("cat in ink"));
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // No-break spaces give no place to break either.
    QGuiApplication::clipboard()->setText(QStringLiteral("a\u00a0").repeated(20'000));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
}

// The run reads the input box as it gets to it; a text of many lines takes several pieces, and a
// drop before the last of them still leaves the run the text it started with.
TEST_F(IntakeTest, DropDuringARunFillsTheInputAndTheRunKeepsItsText) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("three.txt"), "a\r\nb\r\nc");
    form.sldTransLv->setValue(21);
    for (const auto& [sentences, separator] :
         {std::pair{5, QString()}, std::pair{4000, QStringLiteral("\r\n")}}) {
        SCOPED_TRACE(sentences);
        SetInputText((kCatText + separator).repeated(sentences));
        QString input_during_run;
        Post([&] {
            DropFiles({QStringLiteral("three.txt")}, form.txtQ->viewport());
            input_during_run = InputText();
        });
        form.cmdTrans->click();
        EXPECT_EQ(input_during_run, kThreeLines);
        EXPECT_EQ(OutputText().count(kCatSentence), sentences);
        EXPECT_EQ(InputText(), kThreeLines);
    }
}

// The box holds "hello world" with "world" selected.
void SelectWorld(QPlainTextEdit& box) {
    box.setPlainText(QStringLiteral("hello world"));
    QTextCursor selection = box.textCursor();
    // Position 6 follows the five letters of hello and the space; KeepAnchor leaves the anchor
    // there while the caret goes to the end at 11. textCursor returns a copy, so setTextCursor has
    // to hand the change back.
    selection.setPosition(6);
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    box.setTextCursor(selection);
}

struct KeyCase {
    const char* name;
    bool output_box;  // txtQ, else txtE
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // False demands only that the selection is not the whole text: typing may have replaced world,
    // or the key may have left it selected.
    bool selects_all;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class SelectAllKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SelectAllKeyTest, SelectsTheWholeTextOrLeavesTheSelection) {
    const KeyCase& c = GetParam();
    frmMain& form = StartWindow();
    QPlainTextEdit& box = c.output_box ? *form.txtQ : *form.txtE;
    // The test starts from a part of the text, so a whole selection can only come from the key.
    SelectWorld(box);
    QTest::keyClick(&box, c.key, c.modifiers);
    const QString selected = box.textCursor().selectedText();
    if (c.selects_all)
        EXPECT_EQ(selected, QStringLiteral("hello world"));
    else
        EXPECT_NE(selected, QStringLiteral("hello world"));
}

// Ctrl+A works in both boxes, but in the input box not with Shift or Alt added. The output box
// also selects all on a plain C and on Shift+B, while Ctrl+C and a plain B do not; in the input
// box Shift+B does not either.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectAllKeyTest,
    ::testing::Values(KeyCase{"InputCtrlA", false, Qt::Key_A, Qt::ControlModifier, true},
                      KeyCase{"InputCtrlShiftA", false, Qt::Key_A,
                              Qt::ControlModifier | Qt::ShiftModifier, false},
                      KeyCase{"InputCtrlAltA", false, Qt::Key_A,
                              Qt::ControlModifier | Qt::AltModifier, false},
                      KeyCase{"InputShiftB", false, Qt::Key_B, Qt::ShiftModifier, false},
                      KeyCase{"OutputCtrlA", true, Qt::Key_A, Qt::ControlModifier, true},
                      KeyCase{"OutputShiftB", true, Qt::Key_B, Qt::ShiftModifier, true},
                      KeyCase{"OutputC", true, Qt::Key_C, Qt::NoModifier, true},
                      KeyCase{"OutputCtrlC", true, Qt::Key_C, Qt::ControlModifier, false},
                      KeyCase{"OutputB", true, Qt::Key_B, Qt::NoModifier, false}),
    kivo_test::CaseName());

using OutputCaretTest = IntakeTest;

TEST_F(OutputCaretTest, CtrlCCopiesTheSelectionOfTheOutput) {
    frmMain& form = StartWindow();
    SelectWorld(*form.txtQ);
    QTest::keyClick(form.txtQ, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("world"));
    EXPECT_EQ(form.txtQ->textCursor().selectedText(), QStringLiteral("world"));
}

TEST_F(OutputCaretTest, EveryChangeOfTheOutputPutsTheCaretAtItsEnd) {
    frmMain& form = StartWindow();
    ExpectCaretAtEnd(*form.txtQ);  // after the about text
    QTest::keyClick(form.txtQ, Qt::Key_C);
    // Without a selection the next check could not show that Append clears it.
    ASSERT_TRUE(form.txtQ->textCursor().hasSelection());
    kivo::ui::TextBoxSink(*form.txtQ).Append(u"\r\nmore");
    ExpectCaretAtEnd(*form.txtQ);
    // The caret stands at the end after Append, so it is moved away to let SetText show that it
    // brings it back.
    form.txtQ->moveCursor(QTextCursor::Start);
    kivo::ui::TextBoxSink(*form.txtQ).SetText(u"new");
    ExpectCaretAtEnd(*form.txtQ);
}

}  // namespace
}  // namespace kivo_ui_test
