#include "ui/palette_colours.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>

namespace kivo::ui {

double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

namespace {

// The box sets its base and text colours itself and inherits the rest; a change of the inherited
// palette reaches it as a palette change, after which it takes the two colours afresh. Setting
// the colours it already has changes nothing and raises no further change.
class ButtonFaceColours : public QObject {
  public:
    explicit ButtonFaceColours(QPlainTextEdit& box) : QObject(&box), box_(box) { Apply(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) Apply();
        return QObject::eventFilter(watched, event);
    }

  private:
    // The box's button colours are the inherited ones, since it never sets them itself. Only the
    // two colours are set, so that the box goes on inheriting all the others.
    void Apply() {
        const QPalette inherited = box_.palette();
        QPalette face;
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            face.setColor(group, QPalette::Base, inherited.color(group, QPalette::Button));
            face.setColor(group, QPalette::Text, inherited.color(group, QPalette::ButtonText));
        }
        box_.setPalette(face);
    }

    QPlainTextEdit& box_;
};

}  // namespace

void PaintAsButtonFace(QPlainTextEdit& box) { box.installEventFilter(new ButtonFaceColours(box)); }

}  // namespace kivo::ui
