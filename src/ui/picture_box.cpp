#include "ui/picture_box.h"

#include <QPainter>

namespace kivo::ui {

QIcon ProgramIcon() {
    QIcon icon(QStringLiteral(":/images/kivo-icon.png"));
    for (const int size : {16, 24, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/images/kivo-icon-%1.png").arg(size), QSize(size, size));
    return icon;
}

PictureBox::PictureBox(QIcon picture, QSize own_size, Fit fit, QWidget* parent)
    : QLabel(parent), picture_(std::move(picture)), own_size_(own_size), fit_(fit) {}

QRect PictureBox::PictureRect() const {
    const QRect area = contentsRect();
    return fit_ == Fit::kStretched ? area : QRect(area.topLeft(), own_size_);
}

QPixmap PictureBox::Shown() const {
    return picture_.pixmap(PictureRect().size(), devicePixelRatioF());
}

// The frame as a label draws it, then the picture from the rendering that fits the screen best.
void PictureBox::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(PictureRect(), Shown());
}

}  // namespace kivo::ui
