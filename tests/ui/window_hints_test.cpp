// Status-bar hints, the background rule and the two web links of the real window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <vector>

#include "ui/common_controls.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;

// Markers that differ from every hint and from the empty text, so a panel left alone can be told
// from one that was written or emptied.
const QString kPanel2Before = QStringLiteral("panel 2 before");
const QString kPanel3Before = QStringLiteral("panel 3 before");

// A pointer move with no button held, as the window system reports it.
void MovePointerOver(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Delivered straight to the widget and handled before the call returns. That is why controls
    // on pages that are not in front can be tested without switching to them.
    QApplication::sendEvent(widget, &move);
}

class HintTest : public WindowTest {
  protected:
    void SetPanels(const QString& panel2, const QString& panel3) const {
        window->StatusBar->Panel(2)->setText(panel2);
        window->StatusBar->Panel(3)->setText(panel3);
    }
};

// Drives every row through the same steps: put markers in panels 2 and 3, move the pointer over
// the widget, and see which marker is gone. Panel 2 must keep its marker in every row, since only
// the background may empty it.
TEST_F(HintTest, EachControlWritesItsHintAndTheOthersNothing) {
    frmMain& form = StartWindow();
    struct Row {
        const char* name;
        QWidget* widget;
        QString hint;  // empty: the control has none
    };
    const QString start = QStringLiteral("翻訳開始します");
    const QString input = QStringLiteral("翻訳したい文を入力します");
    const QString output = QStringLiteral("翻訳した文を表示します");
    const QString help = QStringLiteral("このソフトの使い方です");
    // The text boxes appear twice because the pointer over their text is really over the viewport,
    // a child widget that receives the moves itself. A hint tied to the outer box alone would be
    // missed there.
    const std::vector<Row> rows = {
        {"cmdTrans", form.cmdTrans, start},
        {"txtE", form.txtE, input},
        {"txtE viewport", form.txtE->viewport(), input},
        {"txtQ", form.txtQ, output},
        {"txtQ viewport", form.txtQ->viewport(), output},
        {"sldTransLv", form.sldTransLv, QStringLiteral("翻訳レベルを調整します")},
        {"txtHelp", form.txtHelp, help},
        {"txtHelp viewport", form.txtHelp->viewport(), help},
        {"cmdSubmit", form.cmdSubmit, QStringLiteral("訳文案投稿フォームへのリンクです")},
        {"lblURL", form.lblURL, QStringLiteral("Dorvin's WebPageへのリンクです")},
        {"cmdCancel", form.cmdCancel, {}},
        {"imgE", form.imgE, {}},
        {"imgQ", form.imgQ, {}},
        {"imgIcon", form.imgIcon, {}},
        {"TabStrip", form.TabStrip, {}},
        {"TabStrip tabs", form.TabStrip->Tabs(), {}},
        {"fraTab(0)", form.fraTab[0], {}},
        {"fraTab(1)", form.fraTab[1], {}},
        {"fraTab(2)", form.fraTab[2], {}},
        {"StatusBar", form.StatusBar, {}},
        {"status panel 3", form.StatusBar->Panel(3), {}},
        {"Label1", form.Label1, {}},
        {"Label2", form.Label2, {}},
        {"lblLv1", form.lblLv1, {}},
        {"lblsldInfo", form.lblsldInfo, {}},
        {"lblSubmit", form.lblSubmit, {}},
        {"lblDorvin", form.lblDorvin, {}},
        {"lblTitle", form.lblTitle, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetPanels(kPanel2Before, kPanel3Before);
        MovePointerOver(row.widget);
        // For a control without a hint the marker itself is expected, so writing an empty text
        // would fail as well.
        EXPECT_EQ(PanelText(3), row.hint.isEmpty() ? kPanel3Before : row.hint);
        EXPECT_EQ(PanelText(2), kPanel2Before);
        // Written on every move, with no comparison against what the panel holds.
        if (row.hint.isEmpty()) continue;
        SetPanels(kPanel2Before, kPanel3Before);
        // No other widget gets a move in between, so a window that wrote the hint only on entering
        // a control would leave the marker here.
        MovePointerOver(row.widget);
        EXPECT_EQ(PanelText(3), row.hint);
    }
}

// Checks the background rule in three states: idle, where the move empties panel 2; during a run,
// where it leaves both panels alone; and after the run, where it empties panel 2 again.
TEST_F(HintTest, BackgroundEmptiesPanel2OnlyWhileNoRunIsGoing) {
    frmMain& form = StartWindow();
    SetPanels(kPanel2Before, kPanel3Before);
    MovePointerOver(&form);
    EXPECT_EQ(PanelText(2), QString());
    EXPECT_EQ(PanelText(3), kPanel3Before);

    // Several sentences give the run scan steps at which it can yield to the posted action.
    SetInputText(kCatText.repeated(5));
    struct Seen {
        QString panel2_after_background, panel3_after_background, panel2_after_output_box,
            panel3_after_output_box, panel3_after_start_button;
    } seen;
    // Posted before the click, because click() returns only when the run is over. The action is
    // handled at the run's first yield, and its findings are checked afterwards. Had it not run by
    // then, `seen` would hold empty texts and the checks against the markers would fail.
    Post([&] {
        // In place of the progress and run-state texts.
        SetPanels(kPanel2Before, kPanel3Before);
        MovePointerOver(&form);
        seen.panel2_after_background = PanelText(2);
        seen.panel3_after_background = PanelText(3);
        // This move overwrites panel 3 with the output box's hint, so the markers have to be set
        // again before the start button is tried.
        MovePointerOver(form.txtQ->viewport());
        seen.panel2_after_output_box = PanelText(2);
        seen.panel3_after_output_box = PanelText(3);
        // Disabled during the run, the start button reports no pointer moves.
        SetPanels(kPanel2Before, kPanel3Before);
        MovePointerOver(form.cmdTrans);
        seen.panel3_after_start_button = PanelText(3);
    });
    form.cmdTrans->click();
    EXPECT_EQ(seen.panel2_after_background, kPanel2Before);
    EXPECT_EQ(seen.panel3_after_background, kPanel3Before);
    EXPECT_EQ(seen.panel2_after_output_box, kPanel2Before);
    EXPECT_EQ(seen.panel3_after_output_box, QStringLiteral("翻訳した文を表示します"));
    EXPECT_EQ(seen.panel3_after_start_button, kPanel3Before);

    // After the run the first move over the background empties the progress text.
    EXPECT_NE(PanelText(2), QString());
    MovePointerOver(&form);
    EXPECT_EQ(PanelText(2), QString());
}

// Stands in for the desktop's browser: records what the window asks it to open.
class UrlRecorder : public QObject {
    Q_OBJECT

  public:
    UrlRecorder() {
        // Qt calls the handler by its name, so the string must match the slot `Open`, which in
        // turn needs Q_OBJECT. Both schemes are taken, so that neither kind of web address gets
        // through to a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
    }
    ~UrlRecorder() override {
        // Handlers are registered for the whole process, so they are withdrawn before a later test
        // registers its own.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    // In the order of opening, with repeats kept, so that tests can check both the order and the
    // number of openings.
    std::vector<QUrl> opened;

  public Q_SLOTS:
    void Open(const QUrl& url) { opened.push_back(url); }
};

using LinkTest = WindowTest;

TEST_F(LinkTest, ButtonAndLabelOpenTheirPagesWithTheDesktopHandler) {
    // Made before the window and destroyed after it, so the handlers are in place for as long as
    // the window can open a page.
    const UrlRecorder browser;
    frmMain& form = StartWindow();
    // The button and the link are on the third page, index 2, which must be in front for them to
    // be clicked as a user would.
    form.TabStrip->Tabs()->setCurrentIndex(2);
    QTest::mouseClick(form.cmdSubmit, Qt::LeftButton);
    QTest::mouseClick(form.lblURL, Qt::LeftButton);
    const QUrl submit_page(kivo::ui::ToQString(kivo::ui::settings::kSubmitPageAddress));
    const QUrl maker_page(kivo::ui::ToQString(kivo::ui::settings::kMakerPageAddress));
    // Comparing the whole list also checks that each click opened exactly one page, the button's
    // first.
    EXPECT_EQ(browser.opened, (std::vector<QUrl>{submit_page, maker_page}));
    EXPECT_EQ(form.lblURL->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LinkTest, PressOnTheLabelAndReleaseElsewhereOpensNothing) {
    const UrlRecorder browser;
    frmMain& form = StartWindow();
    form.TabStrip->Tabs()->setCurrentIndex(2);
    QTest::mousePress(form.lblURL, Qt::LeftButton);
    // The position is relative to the label: five pixels left of and above its corner. The label
    // still receives the release but must see that it lies outside.
    QTest::mouseRelease(form.lblURL, Qt::LeftButton, {}, QPoint(-5, -5));
    // A right click stays inside the label, so here it is the button alone that must keep the page
    // from opening.
    QTest::mouseClick(form.lblURL, Qt::RightButton);
    EXPECT_TRUE(browser.opened.empty());
}

// A double click is a click and then a second press: the page opens once.
TEST_F(LinkTest, DoubleClickOnTheLabelOpensThePageOnce) {
    const UrlRecorder browser;
    frmMain& form = StartWindow();
    form.TabStrip->Tabs()->setCurrentIndex(2);
    const QPointF at = QRectF(form.lblURL->rect()).center();
    QTest::mouseClick(form.lblURL, Qt::LeftButton, {}, at.toPoint());
    // The second press of a double click reaches a widget as MouseButtonDblClick, not as another
    // MouseButtonPress. With the click before it and the release after it, the label gets press,
    // release, double click, release, and only the first pair may open the page.
    QMouseEvent second_press(QEvent::MouseButtonDblClick, at, form.lblURL->mapToGlobal(at),
                             Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(form.lblURL, &second_press);
    QTest::mouseRelease(form.lblURL, Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(browser.opened.size(), 1u);
    // A plain click afterwards must count again, so nothing remembered from the double click may
    // swallow it.
    QTest::mouseClick(form.lblURL, Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(browser.opened.size(), 2u);
}

// A screen reader finds the label as a link and can press it.
TEST_F(LinkTest, AssistiveTechnologyPressesTheLabelToOpenThePage) {
    const UrlRecorder browser;
    frmMain& form = StartWindow();
    // Qt owns the returned interface, so the test does not delete it.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(form.lblURL);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Calls the action directly, with no mouse or key event, so the label must offer opening as an
    // accessible action of its own.
    actions->doAction(QAccessibleActionInterface::pressAction());
    const QUrl maker_page(kivo::ui::ToQString(kivo::ui::settings::kMakerPageAddress));
    EXPECT_EQ(browser.opened, (std::vector<QUrl>{maker_page}));
}

// With the focus on the link, Enter (either key) or Space opens the page once, as they press a
// button; a held key does not open it again, and with Ctrl or Shift the keys open nothing.
TEST_F(LinkTest, EnterOrSpaceOnTheFocusedLinkOpensThePage) {
    UrlRecorder browser;
    frmMain& form = StartWindow();
    form.TabStrip->Tabs()->setCurrentIndex(2);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.lblURL->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form.lblURL->hasFocus());
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeated;
        bool opens;
    };
    const Key keys[] = {
        {Qt::Key_Return, Qt::NoModifier, false, true},
        {Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {Qt::Key_Space, Qt::NoModifier, false, true},
        {Qt::Key_Return, Qt::NoModifier, true, false},
        {Qt::Key_Return, Qt::ControlModifier, false, false},
        {Qt::Key_Space, Qt::ShiftModifier, false, false},
        {Qt::Key_A, Qt::NoModifier, false, false},
    };
    const QUrl maker_page(kivo::ui::ToQString(kivo::ui::settings::kMakerPageAddress));
    for (const Key& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString() +
                     (k.repeated ? " held" : ""));
        // Emptied for each key, so that an opening is charged to the row that caused it.
        browser.opened.clear();
        // Built by hand because QTest::keyClick has no way to mark a press as auto-repeated. No
        // release follows, so the page has to open on the press itself.
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString(), k.repeated);
        QApplication::sendEvent(form.lblURL, &press);
        EXPECT_EQ(browser.opened, k.opens ? std::vector<QUrl>{maker_page} : std::vector<QUrl>{});
    }
}

// The link shows that it has the focus: it is drawn differently with it.
TEST_F(LinkTest, TheFocusedLinkLooksFocused) {
    frmMain& form = StartWindow();
    form.TabStrip->Tabs()->setCurrentIndex(2);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The focus first goes to another control of the same page. The window is then active and the
    // page in front for both pictures, which leaves the label's focus as the difference between
    // them.
    form.cmdSubmit->setFocus(Qt::TabFocusReason);
    const QImage without_focus = form.lblURL->grab().toImage();
    form.lblURL->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(form.lblURL->hasFocus());
    EXPECT_NE(form.lblURL->grab().toImage(), without_focus);
}

}  // namespace
}  // namespace kivo_ui_test

#include "window_hints_test.moc"
