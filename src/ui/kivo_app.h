// The program: frmMain as its only window.
#pragma once

#include "ui/desktop_services.h"

class QApplication;

namespace kivo::ui {

// Loads and shows the window and runs the event loop until it has closed. The exit status: 0,
// or 1 when the window closed during start-up because the dictionary could not be loaded.
int RunKivo(QApplication& app, DesktopServices services = {});

}  // namespace kivo::ui
