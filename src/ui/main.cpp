#include <QApplication>

#include "ui/kivo_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry (packaging/io.github.kivo.Kivo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kivo.Kivo"));
    return kivo::ui::RunKivo(app);
}
