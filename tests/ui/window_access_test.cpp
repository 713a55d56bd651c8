// The window for keyboard and screen-reader users, and drops only where a drop target is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <utility>

#include "case_name.h"
#include "ui/common_controls.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

using AccessTest = WindowTest;

// The widgets that Tab reaches from the tab row, once round, on the page of `tab`.
std::vector<QWidget*> TabRound(frmMain& form, int tab) {
    form.TabStrip->Tabs()->setCurrentIndex(tab);
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    form.TabStrip->Tabs()->setFocus();
    std::vector<QWidget*> round;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (focus == form.TabStrip->Tabs()) break;
        round.push_back(focus);
    }
    return round;
}

TEST_F(AccessTest, TabGoesRoundTheControlsOfTheFrontPageOnly) {
    frmMain& form = StartWindow();
    EXPECT_EQ(TabRound(form, 0), (std::vector<QWidget*>{form.cmdTrans, form.txtE, form.txtQ}));
    EXPECT_EQ(TabRound(form, 1), (std::vector<QWidget*>{form.sldTransLv}));
    EXPECT_EQ(TabRound(form, 2),
              (std::vector<QWidget*>{form.txtHelp, form.cmdSubmit, form.lblURL}));
    EXPECT_EQ(TabRound(form, 0), (std::vector<QWidget*>{form.cmdTrans, form.txtE, form.txtQ}));
}

// As on other desktops, not only in dialogs: Enter on a focused button clicks it, as Space does.
TEST_F(AccessTest, EnterOrSpaceOnAFocusedButtonClicksIt) {
    frmMain& form = StartWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    int clicks = 0;
    QObject::connect(form.cmdTrans, &QPushButton::clicked, [&clicks] { ++clicks; });
    int expected = 0;
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         {Qt::Key_Enter, Qt::KeypadModifier},
                                         {Qt::Key_Space, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        form.cmdTrans->setFocus();
        QTest::keyClick(form.cmdTrans, key, modifiers);
        ++expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == expected; }, 2000));
    }
    QTest::keyClick(form.cmdTrans, Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(300);
    EXPECT_EQ(clicks, expected) << "Ctrl+Enter is not a click";
}

// Starting a run locks the control that has the focus; the focus is back on it after the run,
// not left in the output box, where the next key (C) would select the whole output.
TEST_F(AccessTest, TheFocusIsBackWhereItWasAfterARun) {
    frmMain& form = StartWindow();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    SetInputText(QStringLiteral("cat in ink, sleep."));
    for (QWidget* starter :
         {static_cast<QWidget*>(form.cmdTrans), static_cast<QWidget*>(form.txtE)}) {
        SCOPED_TRACE(starter->objectName().toStdString());
        starter->setFocus();
        form.cmdTrans->click();
        EXPECT_EQ(QApplication::focusWidget(), starter);
    }
}

QString InputText(const frmMain& form) {
    return kivo::ui::ToQString(kivo::ui::TextBoxSink(*form.txtE).Text());
}

void ActivateWindow(frmMain& form) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

struct AltKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString input_after;
};

// As everywhere on the desktop, Alt with a key that is no access key does nothing; the access keys
// still work.
TEST_F(AccessTest, AltWithAKeyThatIsNoAccessKeyTypesNothing) {
    frmMain& form = StartWindow();
    ActivateWindow(form);
    const QString before = QStringLiteral("ab");
    const AltKeyCase cases[] = {
        {"Alt+X", Qt::Key_X, Qt::AltModifier, before},
        {"Alt+S", Qt::Key_S, Qt::AltModifier, before},
        {"Alt+C with no run to cancel", Qt::Key_C, Qt::AltModifier, before},
        {"Alt+Shift+X", Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier, before},
        {"Alt+1", Qt::Key_1, Qt::AltModifier, before},
        {"x alone is typed", Qt::Key_X, Qt::NoModifier, QStringLiteral("abx")},
    };
    for (const AltKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetInputText(before);
        form.txtE->setFocus();
        form.txtE->moveCursor(QTextCursor::End);
        QTest::keyClick(form.txtE, c.key, c.modifiers);
        EXPECT_EQ(InputText(form), c.input_after);
        EXPECT_TRUE(form.cmdCancel->isHidden());
    }
    EXPECT_EQ(beeps, 0);
    QTest::keyClick(form.txtE, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return beeps == 1; }, 2000)) << "Alt+T runs a translation";
}

struct PageKeyCase {
    const char* name;
    int from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int to;
};

// The control that has the focus on each page when the key comes.
QWidget* FocusOnPage(frmMain& form, int page) {
    QWidget* const focus[] = {form.txtE, form.sldTransLv, form.txtHelp};
    return focus[page];
}

TEST_F(AccessTest, CtrlTabAndCtrlPageKeysSwitchThePagesRoundTheEnds) {
    frmMain& form = StartWindow();
    ActivateWindow(form);
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
    const PageKeyCase cases[] = {
        {"Ctrl+Tab", 0, Qt::Key_Tab, ctrl, 1},
        {"Ctrl+Tab on the last page", 2, Qt::Key_Tab, ctrl, 0},
        {"Ctrl+PageDown", 1, Qt::Key_PageDown, ctrl, 2},
        {"Ctrl+Shift+Tab on the first page", 0, Qt::Key_Tab, ctrl_shift, 2},
        {"Ctrl+Shift+Tab as X sends it", 2, Qt::Key_Backtab, ctrl_shift, 1},
        {"Ctrl+PageUp", 1, Qt::Key_PageUp, ctrl, 0},
        {"Ctrl+PageUp on the first page", 0, Qt::Key_PageUp, ctrl, 2},
    };
    for (const PageKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.TabStrip->Tabs()->setCurrentIndex(c.from);
        QWidget* focus = FocusOnPage(form, c.from);
        focus->setFocus();
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(form.TabStrip->SelectedTab(), c.to + 1);
        EXPECT_EQ(FrontPage(), c.to);
    }
    EXPECT_EQ(InputText(form), QString()) << "the keys type nothing";
}

// During a run the tab row is disabled, and the page stays.
TEST_F(AccessTest, CtrlTabDoesNothingWhileTheTabRowIsDisabled) {
    frmMain& form = StartWindow();
    ActivateWindow(form);
    form.TabStrip->setEnabled(false);
    form.cmdCancel->show();
    form.cmdCancel->setFocus();
    QTest::keyClick(form.cmdCancel, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(form.cmdCancel, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(form.TabStrip->SelectedTab(), 1);
    EXPECT_EQ(FrontPage(), 0);
}

// The widget that Qt hands a drag over `point` of the window: the deepest one there that accepts
// drops, or the window itself.
QWidget* DropReceiver(frmMain& form, QPoint point) {
    QWidget* widget = form.childAt(point);
    while (widget && !widget->acceptDrops()) widget = widget->parentWidget();
    return widget ? widget : &form;
}

struct Spot {
    const char* name;
    int tab;
    std::function<QWidget*(frmMain&)> widget;
};

void PrintTo(const Spot& s, std::ostream* out) { *out << s.name; }

class RefusedDropTest : public WindowTest, public ::testing::WithParamInterface<Spot> {};

// Over every part of the window but the six drop targets a file drag is refused: the pointer
// shows it, and dropping changes nothing.
TEST_P(RefusedDropTest, FileDragIsRefusedAndChangesNothing) {
    frmMain& form = StartWindow();
    WriteFile(QStringLiteral("three.txt"), "a\r\nb\r\nc\r\n");
    SetInputText(QStringLiteral("earlier input"));
    form.TabStrip->Tabs()->setCurrentIndex(GetParam().tab);
    form.cmdCancel->show();  // as during a run
    QWidget* spot = GetParam().widget(form);
    ASSERT_TRUE(spot->isVisible());
    const QPoint point = spot->mapTo(&form, spot->rect().center());
    QWidget* receiver = DropReceiver(form, point);
    const DragOutcome outcome = DragAndDrop(receiver, *FileList({QStringLiteral("three.txt")}),
                                            receiver->mapFrom(&form, point));
    EXPECT_FALSE(outcome.entered);
    EXPECT_FALSE(outcome.dropped);
    EXPECT_EQ(kivo::ui::ToQString(kivo::ui::TextBoxSink(*form.txtE).Text()),
              QStringLiteral("earlier input"));
}

INSTANTIATE_TEST_SUITE_P(
    Spots, RefusedDropTest,
    ::testing::Values(
        Spot{"TabRow", 0, [](frmMain& f) -> QWidget* { return f.TabStrip->Tabs(); }},
        Spot{"StatusBar", 0, [](frmMain& f) -> QWidget* { return f.StatusBar->Panel(3); }},
        Spot{"CancelButton", 0, [](frmMain& f) -> QWidget* { return f.cmdCancel; }},
        Spot{"TranslatePageBackground", 0, [](frmMain& f) -> QWidget* { return f.fraTab[0]; }},
        Spot{"SettingsLabel", 1, [](frmMain& f) -> QWidget* { return f.lblsldInfo; }},
        Spot{"Slider", 1, [](frmMain& f) -> QWidget* { return f.sldTransLv; }},
        Spot{"HelpText", 2, [](frmMain& f) -> QWidget* { return f.txtHelp; }},
        Spot{"HelpPageIcon", 2, [](frmMain& f) -> QWidget* { return f.imgIcon; }}),
    kivo_test::CaseName());

}  // namespace
}  // namespace kivo_ui_test
