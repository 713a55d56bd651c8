// The window's own kinds of control, as assistive technology (a screen reader over AT-SPI) sees
// them: pictures are graphics, tab pages are panels, the link can be pressed, and the level slider
// says its level as the window shows it.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <functional>

namespace kivo::ui {

// One page of a tab strip.
class TabPage final : public QFrame {
    Q_OBJECT

  public:
    using QFrame::QFrame;
};

// A label that opens something when clicked; assistive technology can press it. It takes no
// focus, as labels do.
class LinkLabel final : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;
    void Press() { Q_EMIT Pressed(); }

  Q_SIGNALS:
    // Raised by assistive technology's press action.
    void Pressed();
};

// A slider whose value reads as `value_text` gives it ("∞" for the top of the range, say).
class ValueTextSlider final : public QSlider {
    Q_OBJECT

  public:
    ValueTextSlider(std::function<QString(int)> value_text, QWidget* parent)
        : QSlider(Qt::Horizontal, parent), value_text_(std::move(value_text)) {}
    QString ValueText() const { return value_text_(value()); }

  private:
    std::function<QString(int)> value_text_;
};

// Lets assistive technology see the controls above, and the window's pictures (PictureBox), as
// what they are. Call once the application exists; calling it again does nothing.
void InstallAccessibleControls();

}  // namespace kivo::ui
