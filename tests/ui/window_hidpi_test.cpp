// The real window at a device pixel ratio of 2: the pictures are drawn from their 2x renderings,
// not blown up from the 1x ones.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "ui/picture_box.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

// Set before main makes the application, which reads it once.
const bool kScaledTwice = qputenv("QT_SCALE_FACTOR", "2");

using HighDensityTest = WindowTest;

QImage Rendering(const QString& resource) {
    return QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(HighDensityTest, PicturesAreDrawnFromRenderingsAtTheRatio) {
    kivo::ui::frmMain& form = StartWindow();
    ASSERT_TRUE(kScaledTwice);
    ASSERT_EQ(form.devicePixelRatioF(), 2.0);
    const struct {
        QLabel* box;
        const char* rendering;
    } pictures[] = {{form.imgE, ":/images/input-picture@2x.png"},
                    {form.imgQ, ":/images/output-picture@2x.png"}};
    for (const auto& [box, rendering] : pictures) {
        SCOPED_TRACE(rendering);
        const QPixmap shown = dynamic_cast<kivo::ui::PictureBox&>(*box).Shown();
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  Rendering(QString::fromLatin1(rendering)));
    }
    // The icon box is 68 pixels wide: 136 on this screen, from the 256 or 128 rendering.
    const QPixmap icon = dynamic_cast<kivo::ui::PictureBox&>(*form.imgIcon).Shown();
    EXPECT_EQ(icon.size(), form.imgIcon->contentsRect().size() * 2);
    const QIcon button_icon = form.cmdTrans->icon();
    EXPECT_EQ(button_icon.pixmap(form.cmdTrans->iconSize(), 2.0)
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied),
              Rendering(QStringLiteral(":/images/start-button@2x.png")));
}

}  // namespace
}  // namespace kivo_ui_test
