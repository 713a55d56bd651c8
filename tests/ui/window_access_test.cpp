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
    EXPECT_EQ(TabRound(form, 2), (std::vector<QWidget*>{form.txtHelp, form.cmdSubmit}));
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
