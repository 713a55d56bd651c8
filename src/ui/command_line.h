// The window's command line: kivo [--help] [--version] [FILE...].
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_paths.h"

namespace kivo::ui {

// What kivo prints instead of opening its window.
struct CommandLineAnswer {
    int exit_status = 0;
    QString text;
    bool to_standard_error = false;
};

struct KivoCommandLine {
    // The files to load into the input box, in order.
    FilePaths files;
    // Set for --help, --version and a command line that cannot be read: the window must not
    // open, and no file is read or written.
    std::optional<CommandLineAnswer> answer;
};

// `arguments` as main's argv holds them once the toolkit has taken its own options out: the
// program first.
KivoCommandLine ParseKivoCommandLine(const std::vector<std::string>& arguments);

// Prints the answer where it belongs and gives the exit status.
int PrintCommandLineAnswer(const CommandLineAnswer& answer);

}  // namespace kivo::ui
