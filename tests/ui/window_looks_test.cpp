// How the real window shows itself: whole status panels, the whole about text, whole pictures,
// a readable link on any palette, and a name and description for every control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>

#include "ui/common_controls.h"
#include "ui/picture_box.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;
using kivo::ui::PictureBox;

using LooksTest = WindowTest;

TEST_F(LooksTest, StatusPanelsAndAboutTextFitTheirPlaces) {
    frmMain& form = StartWindow();
    ExpectPanelsWholeInTheBar(form);
    ExpectWholeOutputOnView(form);
}

// The part of `widget` that siblings stacked in front of it cover, in its own coordinates.
QRegion CoveredPart(const QWidget& widget) {
    QRegion covered;
    // The parent is used unchecked, so a top-level widget must not be passed here.
    const QObjectList& siblings = widget.parentWidget()->children();
    // children() runs from back to front, so only what follows the widget in the list can cover
    // it. isHidden() asks for a sibling's own flag, so siblings count even while the page they sit
    // on is out of view.
    for (qsizetype i = siblings.indexOf(&widget) + 1; i < siblings.size(); ++i)
        if (const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            sibling && !sibling->isHidden())
            covered += sibling->geometry().intersected(widget.geometry());
    // Both geometries are in the parent's coordinates. For a widget at (10, 20), a cover that
    // starts at (30, 25) becomes one that starts at (20, 5).
    return covered.translated(-widget.pos());
}

// Nothing of a picture lies where a control in front of it hides it, nor outside its box.
TEST_F(LooksTest, PicturesBesideTheBoxesAreDrawnWhole) {
    frmMain& form = StartWindow();
    for (QLabel* label : {form.imgE, form.imgQ}) {
        SCOPED_TRACE(label == form.imgE ? "imgE" : "imgQ");
        // The cast to a reference throws if the label is no PictureBox, so the test fails here and
        // does not go on with a null pointer.
        const auto& picture = dynamic_cast<const PictureBox&>(*label);
        const QImage shown = picture.Shown().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_LE(shown.width(), label->width());
        EXPECT_LE(shown.height(), label->height());
        const QRegion covered = CoveredPart(*label);
        // Without an overlap the count below would be zero for any picture and would prove
        // nothing.
        ASSERT_FALSE(covered.isEmpty()) << "the boxes no longer overlap the pictures";
        int hidden_pixels = 0;
        // Pixel (x, y) of the image is taken as point (x, y) of the label. The rectangles of a
        // region do not overlap, so a pixel counts once at most. bottom() and right() are
        // inclusive, hence <=, and the picture may be smaller than its box, hence the second
        // bound. Fully transparent pixels do not count as hidden.
        for (const QRect& rect : covered)
            for (int y = rect.top(); y <= rect.bottom() && y < shown.height(); ++y)
                for (int x = rect.left(); x <= rect.right() && x < shown.width(); ++x)
                    hidden_pixels += qAlpha(shown.pixel(x, y)) != 0;
        EXPECT_EQ(hidden_pixels, 0);
    }
}

// Sets three roles for all colour groups at once; the other roles stay as a default QPalette has
// them.
QPalette PagePalette(QColor window, QColor text, QColor link) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Link, link);
    return palette;
}

TEST_F(LooksTest, LinkStaysBlueOnLightPagesAndTakesTheLinkColourOnDarkOnes) {
    frmMain& form = StartWindow();
    const QColor blue(0, 0, 192);
    EXPECT_EQ(form.lblURL->palette().color(QPalette::WindowText), blue);
    const QColor dark_link(0x80, 0xb0, 0xff);
    // No event loop runs before the next check, so the link must have its new colour by the time
    // setPalette returns.
    form.setPalette(PagePalette(QColor(0x20, 0x20, 0x20), Qt::white, dark_link));
    EXPECT_EQ(form.lblURL->palette().color(QPalette::WindowText), dark_link);
    // The magenta link colour must be ignored on a light page, and the label must find its way
    // back from the dark one.
    form.setPalette(PagePalette(QColor(0xf0, 0xf0, 0xf0), Qt::black, Qt::darkMagenta));
    EXPECT_EQ(form.lblURL->palette().color(QPalette::WindowText), blue);
}

QString Accessible(QWidget* control, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(text) : QStringLiteral("<none>");
}

TEST_F(LooksTest, EveryControlHasANameAndADescription) {
    frmMain& form = StartWindow();
    // The list is kept by hand: a control added to the window is checked only once it is entered
    // here.
    QWidget* const controls[] = {form.StatusBar, form.fraTab[0], form.fraTab[1], form.fraTab[2],
                                 form.TabStrip,  form.cmdCancel, form.cmdTrans,  form.txtE,
                                 form.txtQ,      form.imgE,      form.imgQ,      form.sldTransLv,
                                 form.Label2,    form.Label1,    form.lblLv1,    form.lblsldInfo,
                                 form.cmdSubmit, form.txtHelp,   form.lblURL,    form.lblSubmit,
                                 form.imgIcon,   form.lblDorvin, form.lblTitle};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(Accessible(control, QAccessible::Name).isEmpty());
        EXPECT_FALSE(Accessible(control, QAccessible::Description).isEmpty());
    }
    // Panels are numbered from 1, and only a name is asked of them.
    for (int panel = 1; panel <= 3; ++panel)
        EXPECT_FALSE(Accessible(form.StatusBar->Panel(panel), QAccessible::Name).isEmpty());
    // Captions without their access-key marks, and the hints.
    EXPECT_EQ(Accessible(form.cmdTrans, QAccessible::Name), QStringLiteral("翻訳開始(T)"));
    EXPECT_EQ(Accessible(form.cmdTrans, QAccessible::Description),
              QStringLiteral("翻訳開始します"));
    EXPECT_EQ(Accessible(form.cmdCancel, QAccessible::Name), QStringLiteral("翻訳をキャンセル(C)"));
    EXPECT_EQ(Accessible(form.txtE, QAccessible::Description),
              QStringLiteral("翻訳したい文を入力します"));
    EXPECT_EQ(Accessible(form.lblURL, QAccessible::Name),
              kivo::ui::ToQString(kivo::ui::settings::kMakerPageAddress));
    EXPECT_EQ(Accessible(form.lblURL, QAccessible::Description),
              QStringLiteral("Dorvin's WebPageへのリンクです"));
    EXPECT_EQ(Accessible(form.lblTitle, QAccessible::Name), form.lblTitle->text());
}

TEST_F(LooksTest, WindowIconComesInEveryRenderingOfTheDrawing) {
    frmMain& form = StartWindow();
    // Further sizes are allowed; a failure prints the size that is lacking.
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

}  // namespace
}  // namespace kivo_ui_test
