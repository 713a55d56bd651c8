// The real window on an X display (Xvfb): it shows, centred, and its Japanese texts are drawn
// with a font that has their glyphs, not as empty boxes.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "ui/common_controls.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using WindowOnDisplayTest = WindowTest;

const QStringList kJapaneseFamilies = {QStringLiteral("MS UI Gothic"),
                                       QStringLiteral("Noto Sans CJK JP"),
                                       QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};

// Lays the text out as the widget draws it and checks every glyph: a glyph index of 0 is the
// font's "missing glyph" box.
void ExpectDrawnWithGlyphs(const QFont& font, const QString& text) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(kJapaneseFamilies.contains(QFontInfo(font).family()))
        << QFontInfo(font).family().toStdString();
    const QRawFont primary = QRawFont::fromFont(font);
    for (const char32_t c : text.toUcs4())
        if (c > 0x7F) {
            EXPECT_TRUE(primary.supportsCharacter(c)) << "U+" << std::hex << unsigned(c);
        }

    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u);
}

// True when the widget painted something other than its background.
bool PaintsSomething(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

TEST_F(WindowOnDisplayTest, ShowsCentredAndDrawsJapaneseTextWithItsGlyphs) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kivo::ui::frmMain& form = StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.size(), QSize(465, 362));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const QPoint offset = form.geometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);

    QTabBar& tabs = *form.TabStrip->Tabs();
    ExpectDrawnWithGlyphs(tabs.font(), tabs.tabText(2));
    ExpectDrawnWithGlyphs(form.cmdTrans->font(), QStringLiteral("翻訳開始"));
    ExpectDrawnWithGlyphs(form.txtQ->font(), form.txtQ->document()->lastBlock().text());
    ExpectDrawnWithGlyphs(form.txtE->font(), QStringLiteral("翻訳したい文"));
    ExpectDrawnWithGlyphs(form.lblsldInfo->font(), form.lblsldInfo->text());
    ExpectDrawnWithGlyphs(form.lblTitle->font(), form.lblTitle->text());
    ExpectDrawnWithGlyphs(form.StatusBar->Panel(2)->font(), QStringLiteral("翻訳中"));
    EXPECT_TRUE(PaintsSomething(*form.lblsldInfo));
    EXPECT_TRUE(PaintsSomething(tabs));
}

// With the fonts of a real desktop, which are taller than the window's own.
TEST_F(WindowOnDisplayTest, AboutTextAndStatusPanelsFitTheirPlaces) {
    kivo::ui::frmMain& form = StartWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ExpectWholeOutputOnView(form);
    ExpectPanelsWholeInTheBar(form);
}

}  // namespace
}  // namespace kivo_ui_test
