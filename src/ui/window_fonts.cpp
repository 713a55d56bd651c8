#include "ui/window_fonts.h"

#include <QStringList>

namespace kivo::ui {

QFont JapaneseUiFont(qreal point_size) {
    QFont font;
    font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(point_size);
    return font;
}

}  // namespace kivo::ui
