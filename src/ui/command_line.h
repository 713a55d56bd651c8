// The window's command line: kivo [--folder DIR] [--help] [--version] [FILE...].
#pragma once

#include <QString>
#include <cstdio>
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
    // The files to load into the input box, in order, as they were named.
    FilePaths files;
    // --folder DIR: the folder of kivo.dic and kivo.dat, instead of the user's Kivo folder.
    std::optional<std::string> folder;
    // Set for --help, --version and a command line that cannot be read: the window must not
    // open, and no file is read or written.
    std::optional<CommandLineAnswer> answer;
};

// How many of main's arguments the window toolkit may see: those before the first "--". Every
// argument after it is a file name, even one that looks like a toolkit option ("-style").
int ToolkitArgumentCount(int argc, const char* const argv[]);

// `arguments` (main's, the program first) without the toolkit's own options before the first
// "--" (-style fusion, --platform=offscreen is not one), so that a mistake in kivo's own options
// can be told before the toolkit starts.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& arguments);

// The answer when no window can be opened: no display in the environment, and no platform or
// display of the toolkit's named there or among main's first `toolkit_argc` arguments
// (-platform offscreen may need none, -display :1 names one). The toolkit itself would end the
// program with an abort and a page of advice.
std::optional<CommandLineAnswer> NoDisplayAnswer(int toolkit_argc, const char* const argv[]);

// While it lives, a toolkit that cannot open its window (a display that cannot be reached, a
// platform that is missing) ends the program with a one-line answer like NoDisplayAnswer's and
// status 2, instead of an abort and a page of advice; it names what the platforms asked for
// (-platform among main's first `toolkit_argc` arguments, else QT_QPA_PLATFORM) needed. What is
// written to standard error on the way is held back, and passed on when the toolkit starts after
// all.
class DisplayOpening {
  public:
    DisplayOpening(int toolkit_argc, const char* const argv[]);
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

  private:
    std::FILE* held_;
};

// `arguments` as main's argv holds them once the toolkit has taken its own options out: the
// program first.
KivoCommandLine ParseKivoCommandLine(const std::vector<std::string>& arguments);

// What could not be reached when the toolkit's `platforms` (as -platform or QT_QPA_PLATFORM give
// them, ';' between choices) failed to start: "WAYLAND_DISPLAY=wayland-1 cannot be reached".
// Without a platform asked for, the display variables that are set.
QString UnreachableDisplayText(const QString& platforms);

// Prints the answer where it belongs and gives the exit status: 2 with a message on standard
// error when the answer could not be written.
int PrintCommandLineAnswer(const CommandLineAnswer& answer);

}  // namespace kivo::ui
