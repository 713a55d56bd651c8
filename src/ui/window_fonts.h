// The window's Japanese font.
#pragma once

#include <QFont>

namespace kivo::ui {

// "MS UI Gothic" at the given size, falling back to Japanese families found on Linux desktops
// and finally to the system's sans-serif, so Japanese captions never show as empty boxes.
QFont JapaneseUiFont(qreal point_size);

}  // namespace kivo::ui
