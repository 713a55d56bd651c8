// The translation run behind the start and cancel buttons, on the real window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "case_name.h"
#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/run_control.h"
#include "ui/common_controls.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

// Shown in panel 3 while a run goes on. It also stays there after a close during a run, which the
// close tests rely on.
const QString kRunningText = QStringLiteral("翻訳中...しばらくお待ちください...");
const QString kFinishedText = QStringLiteral("翻訳が終了しました！");
const QString kCancelled = QStringLiteral("!!!翻訳処理はキャンセルされました．!!!");
// Expected when a run ends by itself without a completed sentence, whether the input was empty or
// just too short.
const QString kNothingTranslated = QStringLiteral("***入力された文章は翻訳出来ませんでした．***");
const QString kCrLf = QStringLiteral("\r\n");
// The clock readings at the start and the end of a run, and the timing line they give.
constexpr std::uint32_t kStartReading = 1000;
constexpr std::uint32_t kEndReading = 1042;
// 1042 - 1000 = 42, so this line has to change together with the two readings.
const QString kTimingLine = QStringLiteral("-----42 ms");

QString Repeated(const QString& text, int times) { return text.repeated(times); }

// Clicking the start button returns only when the run is over. Whatever a test wants to do or look
// at during a run must therefore be posted or connected before the click.
class RunTest : public WindowTest {
  protected:
    // Prepares the window but starts nothing: the test clicks cmdTrans itself, and can first post
    // actions or put in other clock readings. The two readings serve one run.
    frmMain& StartRun(const QString& input, int level) {
        frmMain& form = StartWindow();
        SetInputText(input);
        form.sldTransLv->setValue(level);
        clock_readings = {kStartReading, kEndReading};
        return form;
    }

    // Runs `action` once, at the first yield after the output holds `sentences` sentences.
    void AfterSentences(int sentences, std::function<void()> action) {
        // The window is the context object, so the connection ends with it. `done` lives in the
        // lambda, which is why that is mutable.
        QObject::connect(window->txtQ, &QPlainTextEdit::textChanged, window.get(),
                         [this, sentences, action, done = false]() mutable {
                             // The count stays high enough on every later change, so `done` keeps
                             // the action to a single run. It is posted, not called here, so that
                             // it doesn't click or close from inside the box's own change signal.
                             if (done || OutputText().count(kCatSentence) < sentences) return;
                             done = true;
                             Post(action);
                         });
    }

    // Holds after the first run of a test only, as it expects exactly one beep.
    void ExpectIdleAfterRun() const {
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(PanelText(3), kFinishedText);
        EXPECT_TRUE(window->cmdTrans->isEnabled());
        EXPECT_TRUE(window->txtE->isEnabled());
        EXPECT_TRUE(window->TabStrip->isEnabled());
        // isHidden asks about the button's own state, whereas isVisible would also depend on the
        // window around it.
        EXPECT_TRUE(window->cmdCancel->isHidden());
        // Null means that every override cursor set for the run has been taken off again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const QTextCursor caret = window->txtQ->textCursor();
        EXPECT_FALSE(caret.hasSelection());
        EXPECT_TRUE(caret.atEnd());
    }
};

struct RunCase {
    const char* name;
    QString input;
    int level;
    QString output;  // txtQ after the run
    // Sentences made, then the level: "1/5" is one sentence at level 5. Level 21 is the unlimited
    // one and shows as ∞.
    QString panel2;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

class RunEndTest : public RunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunEndTest, ClosingMessageTimingLineBeepAndIdleWindow) {
    const RunCase& c = GetParam();
    frmMain& form = StartRun(c.input, c.level);
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_EQ(OutputText(), c.output);
    EXPECT_EQ(PanelText(2), c.panel2);
    ExpectIdleAfterRun();
}

// The first two cases differ in what ends the run: one sentence of text at level 5, then two
// sentences at level 1. An empty line separates sentences, but the timing line follows the last
// one after a single line break.
INSTANTIATE_TEST_SUITE_P(
    Results, RunEndTest,
    ::testing::Values(
        RunCase{"TextUsedUp", kCatText, 5, kCatSentence + kCrLf + kTimingLine,
                QStringLiteral("TransLv: 1/5")},
        RunCase{"LevelReached", kCatText + u' ' + kCatText, 1, kCatSentence + kCrLf + kTimingLine,
                QStringLiteral("TransLv: 1/1")},
        RunCase{"UnlimitedLevel", kCatText + QStringLiteral(" sleep in"), 21,
                kCatSentence + kCrLf + kCrLf + QStringLiteral("なかでねむる") + kCrLf + kTimingLine,
                QStringLiteral("TransLv: 2/∞")},
        // The engine writes no progress for an empty text: panel 2 keeps the level text.
        RunCase{"EmptyInput", QString(), 5, kCrLf + kNothingTranslated + kCrLf + kTimingLine,
                QStringLiteral("TransLv: 5")},
        RunCase{"NoSentenceCompleted", QStringLiteral("cat"), 5,
                kCrLf + kNothingTranslated + kCrLf + kTimingLine, QStringLiteral("TransLv: 0/5")}),
    kivo_test::CaseName());

// What the window showed at each drawing of the cancel button.
class CancelButtonDrawings : public QObject {
  public:
    explicit CancelButtonDrawings(frmMain& form) : form_(form) {
        form_.cmdCancel->installEventFilter(this);
    }
    struct Drawing {
        QString panel3;
        bool input_enabled;
        bool start_enabled;
    };
    std::vector<Drawing> drawings;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            drawings.push_back({form_.StatusBar->Panel(3)->text(), form_.txtE->isEnabled(),
                                form_.cmdTrans->isEnabled()});
        return QObject::eventFilter(watched, event);
    }

  private:
    frmMain& form_;
};

// A large input takes a while to read: before that the window shows the lock, the cancel button
// and the running text, even when the run itself lets no event in.
TEST_F(RunTest, ALargeInputIsReadOnlyOnceTheWindowShowsTheRun) {
    yield_interval_ms = 3'600'000;
    frmMain& form = StartRun(Repeated(kCatText + u' ', 120'000), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const CancelButtonDrawings cancel(form);
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    ASSERT_FALSE(cancel.drawings.empty()) << "the cancel button was never drawn";
    EXPECT_EQ(cancel.drawings.front().panel3, kRunningText);
    EXPECT_FALSE(cancel.drawings.front().input_enabled);
    EXPECT_FALSE(cancel.drawings.front().start_enabled);
    EXPECT_EQ(OutputText(), kCatSentence + kCrLf + kTimingLine);
    ExpectIdleAfterRun();
}

TEST_F(RunTest, OutputBoxShowsItsLastLinesAfterALongRun) {
    frmMain& form = StartRun(Repeated(kCatText + u' ', 300), 21);
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QScrollBar& scroll_bar = *form.txtQ->verticalScrollBar();
    // Without this the next check would also pass for a text that fits the box, as 0 equals 0.
    EXPECT_GT(scroll_bar.maximum(), 0);
    EXPECT_EQ(scroll_bar.value(), scroll_bar.maximum());
    ExpectIdleAfterRun();
}

// A dictionary may render a word as a long run without a blank. Laid out at word boundaries,
// twenty sentences with runs of 100,000 characters kept the window busy for over a minute; the
// box wraps them anywhere, and an ordinary run afterwards wraps at words again.
TEST_F(RunTest, OutputWithoutPlacesToBreakIsWrappedAnywhere) {
    frmMain& form = StartRun(Repeated(kCatText + u' ', 20), 20);
    LoadDictionaryRenderingCatAs(QByteArray(20'000, 'x'));
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The rendering of "cat" is counted apart from the rest of each sentence: 20 sentences with
    // 20,000 characters each make 400,000.
    EXPECT_EQ(OutputText().count(QStringLiteral("なかでインクねむる")), 20);
    EXPECT_EQ(OutputText().count(u'x'), 20 * 20'000);
    EXPECT_EQ(form.txtQ->wordWrapMode(), QTextOption::WrapAnywhere);
    ExpectIdleAfterRun();

    // No "cat" this time, so the long rendering can't appear and the wrap mode has to go back.
    SetInputText(QStringLiteral("in ink, sleep."));
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    // Only the beginning is compared, because no clock readings are set for this second run and
    // its timing line is not fixed.
    EXPECT_TRUE(OutputText().startsWith(QStringLiteral("なかでインクねむる")));
    EXPECT_EQ(form.txtQ->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(RunTest, CancelBeforeTheFirstSentence) {
    frmMain& form = StartRun(kCatText, 5);
    // Posted before the click, so it is handled when the run first yields, with no sentence made
    // yet.
    Post([&] { QTest::mouseClick(form.cmdCancel, Qt::LeftButton); });
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    // The line break before the message is there even with no sentence above it, and the message
    // for an untranslated text does not appear.
    EXPECT_EQ(OutputText(), kCrLf + kCancelled + kCrLf + kTimingLine);
    ExpectIdleAfterRun();
}

TEST_F(RunTest, CancelAfterSentencesKeepsThemBeforeTheMessage) {
    frmMain& form = StartRun(Repeated(kCatText + u' ', 50), 21);
    bool hidden_at_once = false;
    AfterSentences(2, [&] {
        QTest::mouseClick(form.cmdCancel, Qt::LeftButton);
        hidden_at_once = form.cmdCancel->isHidden() &&
                         neu::StopFlag.Requested() == kivo::core::StopRequest::kCancel;
    });
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_TRUE(hidden_at_once);
    EXPECT_EQ(OutputText(), kCatSentence + kCrLf + kCrLf + kCatSentence + kCrLf + kCancelled +
                                kCrLf + kTimingLine);
    ExpectIdleAfterRun();
}

TEST_F(RunTest, WindowIsLockedDuringTheRun) {
    frmMain& form = StartRun(Repeated(kCatText + u' ', 5), 21);
    // Sampled in the middle of the run and checked after it, since the end of the run undoes the
    // lock.
    struct Seen {
        bool start_enabled, input_enabled, tabs_enabled, cancel_visible;
        Qt::CursorShape cursor;
        QString panel3, output;
        int front_page, selected_tab;
    } seen{};
    Post([&] {
        // Clicking another tab and typing must change nothing while the run goes on.
        QTabBar& tabs = *form.TabStrip->Tabs();
        // tabRect counts from 0, so this clicks the third tab.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
        QTest::keyClicks(form.txtE, QStringLiteral("typed"));
        const QCursor* cursor = QApplication::overrideCursor();
        // Without an override cursor the pointer is null; the arrow then makes the cursor check
        // fail instead of crashing the test.
        seen = {form.cmdTrans->isEnabled(),
                form.txtE->isEnabled(),
                form.TabStrip->isEnabled(),
                form.cmdCancel->isVisible(),
                cursor ? cursor->shape() : Qt::ArrowCursor,
                PanelText(3),
                OutputText(),
                FrontPage(),
                form.TabStrip->SelectedTab()};
    });
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_FALSE(seen.start_enabled);
    EXPECT_FALSE(seen.input_enabled);
    EXPECT_FALSE(seen.tabs_enabled);
    EXPECT_TRUE(seen.cancel_visible);
    EXPECT_EQ(seen.cursor, Qt::BusyCursor);
    EXPECT_EQ(seen.panel3, kRunningText);
    EXPECT_EQ(seen.output, QString());
    EXPECT_EQ(seen.front_page, 0);
    EXPECT_EQ(seen.selected_tab, 1);
    // The typed keys have left no trace in the input.
    EXPECT_EQ(form.txtE->toPlainText(), Repeated(kCatText + u' ', 5));
    ExpectIdleAfterRun();
}

TEST_F(RunTest, CloseDuringTheRunSavesTheLevelAndTouchesNothingAfterwards) {
    frmMain& form = StartRun(Repeated(kCatText + u' ', 50), 7);
    AfterSentences(1, [&] { form.close(); });
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_EQ(neu::StopFlag.Requested(), kivo::core::StopRequest::kClosing);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ReadFile(QStringLiteral("kivo.dat")), " 7 \r\n");
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(OutputText(), kCatSentence);
    EXPECT_EQ(PanelText(3), kRunningText);
    EXPECT_FALSE(form.cmdTrans->isEnabled());
    EXPECT_FALSE(form.cmdCancel->isHidden());
}

// Output and progress are shown together, seldom here: a close before they are shown drops both,
// and the window keeps what it showed.
TEST_F(RunTest, CloseDropsTheOutputAndProgressNotYetShown) {
    output_refresh_ms = 600000;
    frmMain& form = StartRun(Repeated(kCatText + u' ', 50), 21);
    const QString level_text = PanelText(2);
    // Every event round is one scan step: close after some sentences were made.
    std::function<void(int)> close_after_rounds = [&](int rounds) {
        if (rounds == 0)
            form.close();
        else
            Post([&, rounds] { close_after_rounds(rounds - 1); });
    };
    Post([&] { close_after_rounds(static_cast<int>(kCatText.size()) * 3); });
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_EQ(neu::StopFlag.Requested(), kivo::core::StopRequest::kClosing);
    EXPECT_EQ(OutputText(), QString());
    EXPECT_EQ(PanelText(2), level_text);
}

TEST_F(RunTest, TimingLineAcrossTheClockWrapAround) {
    frmMain& form = StartRun(kCatText, 5);
    clock_readings = {0xFFFFFFFFu - 295u, 200u};  // 296 ms before the wrap, then 200 ms after
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    // In unsigned 32-bit arithmetic 200 - 4294967000 wraps to 496, whereas a wider signed type
    // would give a negative time.
    EXPECT_EQ(OutputText(), kCatSentence + kCrLf + QStringLiteral("-----496 ms"));
}

TEST_F(RunTest, SecondRunStartsEmptyAndKeepsNoQueuedWords) {
    // The first run leaves "cat" and "in" queued; were they kept, the second would use them.
    frmMain& form = StartRun(kCatText + QStringLiteral(" cat in"), 21);
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    SetInputText(QStringLiteral("ink, sleep."));
    // The first run used up its two readings, so the second gets its own.
    clock_readings = {kStartReading, kEndReading};
    QTest::mouseClick(form.cmdTrans, Qt::LeftButton);
    EXPECT_EQ(OutputText(), QStringLiteral("インクねむる") + kCrLf + kTimingLine);
    // One beep for each run, which is why ExpectIdleAfterRun can't be used here.
    EXPECT_EQ(beeps, 2);
}

TEST_F(RunTest, AccessKeysStartAndCancel) {
    // Unknown words only: long enough that the cancel's key press comes during the run.
    frmMain& form = StartRun(Repeated(QStringLiteral("zz "), 1'000'000), 21);
    // Qt delivers access keys to the active window only.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTimer cancel_key;
    // Polls until the cancel button shows, which means the run is going on. The timer stops before
    // it sends the key, so the key is pressed once.
    QObject::connect(&cancel_key, &QTimer::timeout, [&] {
        if (!form.cmdCancel->isVisible()) return;
        cancel_key.stop();
        QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    });
    cancel_key.start(1);
    QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);
    // A button's access key animates the click, so keyClick may return before the run has begun.
    // The beep marks its end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return beeps == 1; }, 10000));
    EXPECT_EQ(OutputText(), kCrLf + kCancelled + kCrLf + kTimingLine);
}

using ProgramRunTest = WindowTest;

TEST_F(ProgramRunTest, ProgramEndsAfterAWindowClosedDuringARunHasReturned) {
    WriteSampleDictionary();
    frmMain* form = nullptr;
    // RunProgram makes the window and runs the event loop, so the test's steps are posted
    // beforehand and find the window among the top-level widgets.
    Post([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<frmMain*>(widget)) form = found;
        ASSERT_NE(form, nullptr);
        // The temporary sink hands its pending text to the box when it is destroyed at the end of
        // this statement, so no Flush is needed.
        kivo::ui::TextBoxSink(*form->txtE).SetText(kivo::ui::ToUtf16(kCatText));
        // Must be posted before the click below, which doesn't return until the run has ended.
        Post([&] { form->close(); });
        form->cmdTrans->click();
        // Still alive here, after the run returned; the event loop then ends the program.
        EXPECT_EQ(form->StatusBar->Panel(3)->text(), kRunningText);
    });
    EXPECT_EQ(RunProgram(), 0);
    // The test sets no level, so this is the one the window started with.
    EXPECT_EQ(ReadFile(QStringLiteral("kivo.dat")), " 5 \r\n");
    EXPECT_EQ(beeps, 0);
}

}  // namespace
}  // namespace kivo_ui_test
