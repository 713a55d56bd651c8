/*
 * Beeps and shows errors through Qt; the box runs its own event loop until closed.
 */
#include "ui/desktop_services.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/window_text_sinks.h"

namespace kivo::ui {

void SystemBeep() { QApplication::beep(); }

void ShowModalErrorBox(const std::u16string& prompt, const std::u16string& title) {
    QMessageBox box(QMessageBox::Critical, ToQString(title), WithLfLineEnds(prompt),
                    QMessageBox::Ok);
    // Anything like markup in the prompt is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace kivo::ui
