// Start-up, close, tab pages and level display of the real window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include "case_name.h"
#include "ui/common_controls.h"
#include "ui/kivo_app.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;
using kivo::ui::ToQString;

// Drives the real window from load to close in a working folder that each test first fills with a
// chosen kivo.dat, kivo.dic, pipe or directory. Most tests open the window through StartWindow and
// read its slider, panels and pages. The failed-load test calls Form_Load itself, and the program
// tests run the whole start-up and look at its exit code. Since the files are read while the
// window loads, they must be written before that. The level written back to kivo.dat at the end is
// the usual proof that the closing path ran.
const QString kSettingsFile = QStringLiteral("kivo.dat");
// Stays in panel 2 until the slider reports a change, so seeing it after start-up means that no
// level text was written.
const QString kPanel2DesignText = QStringLiteral("翻訳レベルと翻訳進捗状況（翻訳中）");

struct LevelFileCase {
    const char* name;
    std::optional<QByteArray> content;  // nothing: no kivo.dat
    // Level expected after loading: 5 when the file is missing or its content is unusable.
    int slider;
    QString panel2;
    // The level is written back in one fixed form, whatever the form it was read in: "12" without
    // a line end comes back as " 12 \r\n".
    QByteArray written_at_close;
};

// GoogleTest finds this by the parameter's type and prints the case name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const LevelFileCase& c, std::ostream* out) { *out << c.name; }

class StartupLevelTest : public WindowTest, public ::testing::WithParamInterface<LevelFileCase> {};

TEST_P(StartupLevelTest, SliderPanelAndFileWrittenAtClose) {
    const LevelFileCase& c = GetParam();
    // An absent optional leaves the folder without the file, while an empty array still creates an
    // empty one; both cases are tested.
    if (c.content) WriteFile(kSettingsFile, *c.content);
    frmMain& form = StartWindow();
    EXPECT_EQ(form.sldTransLv->value(), c.slider);
    EXPECT_EQ(PanelText(2), c.panel2);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadFile(kSettingsFile), c.written_at_close);
}

const QString kLevel5 = QStringLiteral("TransLv: 5");

// These cases pin down how the field is read. Leading line ends and spaces are skipped and a space
// or comma ends the number, so "\r\n\r\n  8 rest" gives 8 and "7,9" gives 7. Text that is not
// wholly a number, such as "12abc" or "3.7", gives 5 rather than its leading digits, and so do 0
// and 25.
INSTANTIATE_TEST_SUITE_P(
    SettingsFile, StartupLevelTest,
    ::testing::Values(
        LevelFileCase{"Missing", std::nullopt, 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"Unlimited", QByteArray(" 21 \r\n"), 21, QStringLiteral("TransLv: ∞"),
                      " 21 \r\n"},
        LevelFileCase{"Zero", QByteArray("0"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"AboveRange", QByteArray("25"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"Letters", QByteArray("abc"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"Empty", QByteArray(""), 5, kLevel5, " 5 \r\n"},
        // Below the slider's range: it keeps its initial 1 and reports no change.
        LevelFileCase{"Negative", QByteArray("-3"), 1, kPanel2DesignText, " 1 \r\n"},
        LevelFileCase{"NoLineEnd", QByteArray("12"), 12, QStringLiteral("TransLv: 12"), " 12 \r\n"},
        LevelFileCase{"CommaEndsField", QByteArray("7,9"), 7, QStringLiteral("TransLv: 7"),
                      " 7 \r\n"},
        LevelFileCase{"LeadingLineEnds", QByteArray("\r\n\r\n  8 rest"), 8,
                      QStringLiteral("TransLv: 8"), " 8 \r\n"},
        LevelFileCase{"LevelOneIsNoChange", QByteArray(" 1 \r\n"), 1, kPanel2DesignText, " 1 \r\n"},
        LevelFileCase{"Fraction", QByteArray("3.7"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"TrailingLetters", QByteArray("12abc"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"Beyond32Bits", QByteArray("4294967301"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"SignOnly", QByteArray("-"), 5, kLevel5, " 5 \r\n"},
        LevelFileCase{"TabBeforeField", QByteArray("\t9"), 5, kLevel5, " 5 \r\n"}),
    kivo_test::CaseName());

using StartupTest = WindowTest;

// Qt's own texts of the window: the input box's standard context menu (the help page tells users
// to paste with it) and the tab bar's scroll buttons, as a screen reader names them.
QStringList ToolkitTexts(const frmMain& form) {
    QStringList texts;
    // The caller owns the menu that Qt creates here, hence the unique_ptr. The actions belong to
    // the menu, so their texts are copied out while it lives.
    const std::unique_ptr<QMenu> menu(form.txtE->createStandardContextMenu());
    // Separators carry no text and would fail the check for Japanese.
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts.push_back(action->text());
    for (const QToolButton* button : form.TabStrip->Tabs()->findChildren<QToolButton*>())
        texts.push_back(button->accessibleName());
    return texts;
}

bool HasJapanese(const QString& text) {
    // Kana and the common kanji lie above U+3000, and Latin letters below it. One such character
    // is enough, so a Japanese caption with a Latin access key still counts; an empty text does
    // not.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

struct ToolkitTextCase {
    const char* name;
    // Selects the folder to search and is also the expected answer, both for the translator and
    // for each text.
    bool translations_there;
};

void PrintTo(const ToolkitTextCase& c, std::ostream* out) { *out << c.name; }

class ToolkitTextTest : public WindowTest, public ::testing::WithParamInterface<ToolkitTextCase> {};

TEST_P(ToolkitTextTest, QtsOwnTextsAreJapaneseWhenItsTranslationsAreInstalled) {
    // Stands for an installation without translation files: the search here must yield a null
    // translator, and the window must still start.
    const QTemporaryDir empty;
    QTranslator* const translator = kivo::ui::InstallToolkitTranslations(
        *qApp, GetParam().translations_there ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                             : empty.path());
    EXPECT_EQ(translator != nullptr, GetParam().translations_there);
    frmMain& form = StartWindow();  // without them too
    const QStringList texts = ToolkitTexts(form);
    // The texts are already copied, so the translator can go before they are checked. Left
    // installed, it would turn Qt's texts Japanese for later tests in the same process.
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // Seven menu entries (Undo, Redo, Cut, Copy, Paste, Delete, Select All) and two buttons make
    // 9. Without this check an empty list would pass the loop below.
    EXPECT_GE(texts.size(), 9) << "Undo ... Select All, and two scroll buttons";
    for (const QString& text : texts)
        EXPECT_EQ(HasJapanese(text), GetParam().translations_there) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Translations, ToolkitTextTest,
                         ::testing::Values(ToolkitTextCase{"Installed", true},
                                           ToolkitTextCase{"Missing", false}),
                         kivo_test::CaseName());

TEST_F(StartupTest, PipeNamedLikeTheSettingsFileDoesNotBlock) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the start-up.
    ASSERT_EQ(::mkfifo("kivo.dat", 0600), 0);
    frmMain& form = StartWindow();
    EXPECT_EQ(form.sldTransLv->value(), 5);
}

TEST_F(StartupTest, ShowsAboutTextTitleVersionAndEmptyHintPanel) {
    frmMain& form = StartWindow();
    namespace settings = kivo::ui::settings;
    const QString title = QStringLiteral("ポムリプログラム Kivo Ver.4.2.1");
    const QStringList about = {
        ToQString(settings::kMakerNotice),
        title,
        QString(),
        QStringLiteral("Programmer"),
        QStringLiteral("    ") + ToQString(settings::kProgrammerName),
        QStringLiteral("Planners"),
        QStringLiteral("    ") + ToQString(settings::kPlannerNames[0]),
        QStringLiteral("    ") + ToQString(settings::kPlannerNames[1]),
        QString(),
        QStringLiteral("---このプログラムによって翻訳された文章は，ポムリエンジンによって生成された"
                       "もので，現実のものとは一切関係ありません．---"),
    };
    // Compares the whole text, so line order, blank lines and the CR LF between lines all count.
    EXPECT_EQ(OutputText(), about.join(QStringLiteral("\r\n")));
    EXPECT_EQ(form.lblTitle->text(), title);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kivo"));
    EXPECT_EQ(PanelText(1), kSampleVersion);
    EXPECT_EQ(PanelText(2), kLevel5);
    EXPECT_EQ(PanelText(3), QString());
    EXPECT_EQ(form.TabStrip->SelectedTab(), 1);
    // isHidden reads the button's own state; isVisible would also be false merely because a parent
    // is not shown.
    EXPECT_TRUE(form.cmdCancel->isHidden());
    EXPECT_TRUE(form.cmdTrans->isEnabled());
}

TEST_F(StartupTest, UnwritableSettingsFileStillClosesWithOneLineOnStandardError) {
    // A directory of that name cannot be opened as a file for writing, even by root, whom
    // permission bits would not stop.
    ASSERT_TRUE(QDir().mkdir(kSettingsFile));
    frmMain& form = StartWindow();
    ::testing::internal::CaptureStderr();
    form.close();
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(QFileInfo(kSettingsFile).isDir());
    // rfind with start position 0 can only match at the beginning, so this tests for the prefix.
    EXPECT_EQ(error.rfind("kivo: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

// Counts the show events of a widget, to prove that it was never shown.
class ShowCounter : public QObject {
  public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        // False passes the event on, so counting does not alter the window's behaviour.
        return false;
    }
};

struct DictionaryCase {
    const char* name;
    bool file_exists;
};

void PrintTo(const DictionaryCase& c, std::ostream* out) { *out << c.name; }

class FailedDictionaryTest : public WindowTest,
                             public ::testing::WithParamInterface<DictionaryCase> {};

// The real error box, closed by the test once it is up.
TEST_P(FailedDictionaryTest, ShowsErrorBoxNeverTheWindowAndStillWritesSettings) {
    if (GetParam().file_exists) WriteFile(QStringLiteral("kivo.dic"), QByteArray());
    // An unusable level, so the " 5 \r\n" expected at the end can only come from a fresh write.
    WriteFile(kSettingsFile, "0");
    kivo::ui::DesktopServices services = RecordingServices();
    services.show_error_box = kivo::ui::ShowModalErrorBox;
    window = std::make_unique<frmMain>(services);
    ShowCounter counter;
    // Installed before Form_Load, so that even a brief showing is counted.
    window->installEventFilter(&counter);

    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer closer;
    // Form_Load does not return while the modal box is open, so the box has to be closed from a
    // timer running in its event loop. The timer repeats, and ticks that find no message box do
    // nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    closer.start(10);

    EXPECT_FALSE(window->Form_Load());
    EXPECT_EQ(title, QStringLiteral("エラー"));
    // The box shows a bare line feed where the message handed to the recording service has CR LF.
    EXPECT_EQ(text, QDir::current().absoluteFilePath(QStringLiteral("kivo.dic")) +
                        QStringLiteral("\n有効な翻訳辞書データが見つかりません．"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Visibility at the end would miss a window that was shown and hidden again.
    EXPECT_EQ(counter.shows, 0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ReadFile(QStringLiteral("kivo.dic")), QByteArray());
    EXPECT_EQ(ReadFile(kSettingsFile), " 5 \r\n");
}

INSTANTIATE_TEST_SUITE_P(Dictionary, FailedDictionaryTest,
                         ::testing::Values(DictionaryCase{"Missing", false},
                                           DictionaryCase{"Empty", true}),
                         kivo_test::CaseName());

using ProgramTest = WindowTest;

TEST_F(ProgramTest, ExitsWithFailureWhenTheDictionaryIsMissing) {
    EXPECT_EQ(RunProgram(), 1);
    ASSERT_EQ(error_boxes.size(), 1u);
    EXPECT_EQ(error_boxes[0].second, u"エラー");
    EXPECT_EQ(ReadFile(kSettingsFile), " 5 \r\n");
}

void CloseTopLevelWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) widget->close();
}

TEST_F(ProgramTest, ExitsWithSuccessWhenTheWindowIsClosed) {
    WriteSampleDictionary();
    WriteFile(kSettingsFile, " 9 \r\n");
    // Queued beforehand because RunProgram returns only after the window has closed.
    Post(CloseTopLevelWindows);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(ReadFile(kSettingsFile), " 9 \r\n");
}

TEST_F(ProgramTest, TerminationSignalsCloseTheWindowAsItsCloseBoxDoes) {
    WriteSampleDictionary();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Written anew for each signal, since the previous pass left 12 in the file.
        WriteFile(kSettingsFile, " 9 \r\n");
        // Gives each pass the same starting point, whatever handler or ignored state was there
        // before.
        std::signal(signal, SIG_DFL);
        bool caught_once = false;
        Post([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<frmMain*>(widget)) form->sldTransLv->setValue(12);
            std::raise(signal);
            // Caught only once: a second signal would end the program.
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            // Reads the handler after the signal has been raised: the default action must be back
            // in place by then.
            caught_once = now.sa_handler == SIG_DFL;
        });
        EXPECT_EQ(RunProgram(), 0);
        // 12 was set only on the slider, so finding it in the file shows that the signal led
        // through the normal close, which saves the level.
        EXPECT_EQ(ReadFile(kSettingsFile), " 12 \r\n");
        EXPECT_TRUE(caught_once);
    }
}

TEST_F(ProgramTest, TerminationSignalDuringTheStartUpErrorBoxEndsTheStartUp) {
    std::signal(SIGTERM, SIG_DFL);
    kivo::ui::DesktopServices services;  // the real, modal error box
    // No dictionary was written, so the load stops at the error box; the queued signal arrives
    // while that box is waiting.
    Post([] { std::raise(SIGTERM); });
    bool box_left_open = false;
    QTimer guard;
    guard.setSingleShot(true);
    // Keeps a failure from hanging the run: if the signal has not ended the box within five
    // seconds, this closes it and records that it had to.
    QObject::connect(&guard, &QTimer::timeout, [&box_left_open] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box_left_open = true;
            box->close();
        }
    });
    guard.start(5000);
    EXPECT_EQ(kivo::ui::RunKivo(*qApp, services), 1);
    EXPECT_FALSE(box_left_open);
    EXPECT_EQ(ReadFile(kSettingsFile), " 5 \r\n");
}

using TabStripTest = WindowTest;

TEST_F(TabStripTest, ClickedTabBringsItsPageToTheFront) {
    frmMain& form = StartWindow();
    QTabBar& tabs = *form.TabStrip->Tabs();
    EXPECT_EQ(FrontPage(), 0);

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    // SelectedTab counts from 1, while FrontPage and tabRect count from 0: the third tab is 3 here
    // and page 2 below.
    EXPECT_EQ(form.TabStrip->SelectedTab(), 3);
    EXPECT_EQ(FrontPage(), 2);

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(FrontPage(), 1);

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    EXPECT_EQ(FrontPage(), 0);
    // Clicking the tab already in front must leave both the selection and the page as they are.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    EXPECT_EQ(form.TabStrip->SelectedTab(), 1);
    EXPECT_EQ(FrontPage(), 0);
}

class LevelDisplayTest : public WindowTest,
                         public ::testing::WithParamInterface<std::pair<int, QString>> {};

TEST_P(LevelDisplayTest, SliderChangeWritesLevelTextIntoPanel2) {
    frmMain& form = StartWindow();
    // Each tested level differs from the starting 5, so the slider does report a change. Level 1
    // therefore gets its text here, though a 1 loaded from the file leaves the design text
    // standing.
    form.sldTransLv->setValue(GetParam().first);
    EXPECT_EQ(PanelText(2), GetParam().second);
}

// Covers the lowest level, the last one shown as a number and the top one, 21, shown as "∞".
INSTANTIATE_TEST_SUITE_P(Levels, LevelDisplayTest,
                         ::testing::Values(std::pair{1, QStringLiteral("TransLv: 1")},
                                           std::pair{20, QStringLiteral("TransLv: 20")},
                                           std::pair{21, QStringLiteral("TransLv: ∞")}));

}  // namespace
}  // namespace kivo_ui_test
