// The window's pictures, drawn from their renderings at the pixel ratio of the screen they are on,
// so that they stay sharp on a high-density screen.
#pragma once

#include <QIcon>
#include <QLabel>

namespace kivo::ui {

// The program icon from the renderings of its scalable drawing, 16 to 256 pixels.
QIcon ProgramIcon();

// A picture box: the picture at its own size in the top left corner, or stretched to the box.
class PictureBox final : public QLabel {
    Q_OBJECT

  public:
    enum class Fit { kOwnSize, kStretched };
    // `own_size`: the size of the 1x rendering.
    PictureBox(QIcon picture, QSize own_size, Fit fit, QWidget* parent);
    // What the box shows, as many pixels as the screen gives it.
    QPixmap Shown() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect PictureRect() const;

    QIcon picture_;
    QSize own_size_;
    Fit fit_;
};

}  // namespace kivo::ui
