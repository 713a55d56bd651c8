// Colours taken from the palette in force, and how readable one colour is on another.
#pragma once

class QColor;
class QPlainTextEdit;

namespace kivo::ui {

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Readable text, as WCAG asks of normal text.
inline constexpr double kReadableContrast = 4.5;

// From now on `box` shows its text in the button-face colours of the palette that it inherits:
// the button background behind the button text. It follows every later change of that palette
// or of the style, so a dark theme switched on while the window is open reaches it too.
void PaintAsButtonFace(QPlainTextEdit& box);

}  // namespace kivo::ui
