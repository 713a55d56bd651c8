#include <QApplication>

#include "ui/command_line.h"
#include "ui/kivo_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry (packaging/io.github.kivo.Kivo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kivo.Kivo"));
    const kivo::ui::KivoCommandLine command =
        kivo::ui::ParseKivoCommandLine(QCoreApplication::arguments());
    if (command.answer) return kivo::ui::PrintCommandLineAnswer(*command.answer);
    return kivo::ui::RunKivo(app, {}, command.files);
}
