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

// A label that opens something when clicked. Tab reaches it, and then Enter or Space presses it,
// as they press a button; assistive technology can press it too. It shows the focus with a frame.
class LinkLabel final : public QLabel {
    Q_OBJECT

  public:
    LinkLabel(const QString& caption, QWidget* parent);
    void Press() { Q_EMIT Pressed(); }

  Q_SIGNALS:
    // Raised by the keys and by assistive technology's press action.
    void Pressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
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

// Lets assistive technology see the controls above, the window's pictures (PictureBox) and its
// status bar (StatusBarControl) as what they are, and a top-level window as a window. Call once the
// application exists; calling it again does nothing.
void InstallAccessibleControls();

}  // namespace kivo::ui
