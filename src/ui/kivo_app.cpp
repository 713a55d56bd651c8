#include "ui/kivo_app.h"

#include <QApplication>
#include <QTranslator>
#include <memory>

#include "ui/frm_main.h"
#include "ui/termination_signals.h"
#include "ui/window_fonts.h"

namespace kivo::ui {

namespace {
constexpr int kStartupFailed = 1;
}

QTranslator* InstallToolkitTranslations(QCoreApplication& app, const QString& folder) {
    auto translator = std::make_unique<QTranslator>(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator.release();
}

int RunKivo(QApplication& app, DesktopServices services, const FilePaths& files) {
    // Also the font of the error box that a failed start-up shows.
    QApplication::setFont(JapaneseUiFont(9));
    frmMain window(std::move(services));
    const TerminationSignals termination([&window] {
        // The error box of a failed start-up goes first, so that the start-up ends as its OK
        // button would end it.
        if (QWidget* const box = QApplication::activeModalWidget()) box->close();
        window.close();
    });
    QApplication::setWindowIcon(window.windowIcon());
    if (!window.Form_Load()) return kStartupFailed;
    window.OpenFiles(files);
    window.ShowCentred();
    return app.exec();
}

}  // namespace kivo::ui
