// The program: frmMain as its only window.
#pragma once

#include "ui/desktop_services.h"
#include "ui/file_paths.h"

class QApplication;

namespace kivo::ui {

// Loads the window, puts `files` into its input box as if they had been dropped, shows it and
// runs the event loop until it has closed. The exit status: 0, or 1 when the window closed during
// start-up because the dictionary could not be loaded.
int RunKivo(QApplication& app, DesktopServices services = {}, const FilePaths& files = {});

}  // namespace kivo::ui
