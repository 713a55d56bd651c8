// The program: frmMain as its only window.
#pragma once

#include <QLibraryInfo>
#include <QString>

#include "ui/desktop_services.h"
#include "ui/file_paths.h"

class QApplication;
class QCoreApplication;
class QTranslator;

namespace kivo::ui {

// Loads the window, puts `files` into its input box as if they had been dropped, shows it and
// runs the event loop until it has closed. The exit status: 0, or 1 when the window closed during
// start-up because the dictionary could not be loaded.
int RunKivo(QApplication& app, DesktopServices services = {}, const FilePaths& files = {});

// Qt's own texts in Japanese, as the window's are: the text boxes' context menus, the tab bar's
// scroll buttons. Widgets made afterwards show them. Loads qtbase_ja.qm from `folder`; without
// it nothing changes and the result is null. The translator belongs to `app`.
QTranslator* InstallToolkitTranslations(
    QCoreApplication& app,
    const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace kivo::ui
