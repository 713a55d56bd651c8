// The window's command line: kivo [--help] [--version] [FILE...].
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kivo::ui {

// What kivo prints instead of opening its window.
struct CommandLineAnswer {
    int exit_status = 0;
    QString text;
    bool to_standard_error = false;
};

struct KivoCommandLine {
    // The files to load into the input box, in order.
    QStringList files;
    // Set for --help, --version and a command line that cannot be read: the window must not
    // open, and no file is read or written.
    std::optional<CommandLineAnswer> answer;
};

// `arguments` as QCoreApplication::arguments() gives them: the program first, without the
// toolkit's own options.
KivoCommandLine ParseKivoCommandLine(const QStringList& arguments);

// Prints the answer where it belongs and gives the exit status.
int PrintCommandLineAnswer(const CommandLineAnswer& answer);

}  // namespace kivo::ui
