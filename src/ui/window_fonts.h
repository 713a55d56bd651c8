// The window's Japanese font.
#pragma once

#include <QFont>

namespace kivo::ui {

// "MS UI Gothic" at the given size, falling back to Japanese families found on Linux desktops
// and finally to the system's sans-serif, so Japanese captions never show as empty boxes.
QFont JapaneseUiFont(qreal point_size);

// `font`, made smaller where needed so that a line of text is at most `pixels` high.
QFont FontFittingHeight(const QFont& font, int pixels);

// `font`, made smaller where needed so that `text`, wrapped at word boundaries to `area`'s width,
// is at most `area`'s height.
QFont FontFittingText(const QFont& font, const QString& text, QSize area);

}  // namespace kivo::ui
