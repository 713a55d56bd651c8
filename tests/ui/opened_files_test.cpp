// kivo's command line: the files it names reach the input box as dropped files do, and --help and
// --version answer without a window or a file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextCursor>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/command_line.h"
#include "ui/window_settings.h"
#include "ui/window_text_sinks.h"
#include "window_fixture.h"

namespace kivo_ui_test {
namespace {

using kivo::ui::frmMain;
using kivo::ui::KivoCommandLine;
using kivo::ui::ParseKivoCommandLine;

// A text that no fixture file holds, put in the box before each case, so that input left alone can
// be told from input that was replaced or emptied.
const QString kEarlierInput = QStringLiteral("earlier input");

// Reads the box through TextBoxSink because the expected texts spell line breaks as \r\n, while
// QPlainTextEdit's own plain text has \n. Comparing with toPlainText would fail on every text of
// more than one line.
QString InputText(const frmMain& form) {
    return kivo::ui::ToQString(kivo::ui::TextBoxSink(*form.txtE).Text());
}

// The selection is checked too: a select-all also leaves the caret's position at the end, but the
// next typed character would then replace the whole text.
bool CaretAtEnd(const QPlainTextEdit& box) {
    const QTextCursor caret = box.textCursor();
    return caret.atEnd() && !caret.hasSelection();
}

// Puts the files in the current folder, so that the tests can name them by bare relative names as
// a user would on the command line. The names missing.txt and /nonexistent/dir/y.txt are
// deliberately not created; the failure cases depend on that.
class OpenFilesTest : public WindowTest {
  protected:
    OpenFilesTest() {
        // The row end after "c" is part of the file but not of the expected input:
        // "a\r\nb\r\nc\r\n" is shown as "a\r\nb\r\nc".
        WriteFile(QStringLiteral("three.txt"), "a\r\nb\r\nc\r\n");
        WriteFile(QStringLiteral("x.txt"), "\n\nx");
        WriteFile(QStringLiteral("empty.txt"), "");
        // A name that is not ASCII reaches the file system as it is spelled there.
        WriteFile(QStringLiteral("ねこ.txt"), "neko");
        // This name is written as raw bytes, since it is not valid UTF-8 and a trip through
        // QString would replace the bytes that cannot be decoded, naming another file.
        WriteFileNamedInBytes(kShiftJisName, "neko in Shift-JIS");
        QDir().mkdir(QStringLiteral("folder"));
    }
};

// One call of OpenFiles: the paths given together, and what the input box must hold afterwards
// when it held kEarlierInput before.
struct OpenCase {
    const char* name;
    kivo::ui::FilePaths files;
    QString input_after;
    // A file that is read moves the caret to the end; a file that fails touches nothing.
    bool caret_to_end = true;
};

TEST_F(OpenFilesTest, LoadsTheFilesAsDroppedFilesAreLoaded) {
    // An empty file counts as read: it keeps the earlier text but still moves the caret, so its
    // case leaves caret_to_end at true. In the case with five names, three.txt decides the text
    // although three names follow it, because none of those gives a line.
    const OpenCase cases[] = {
        {"one file replaces the input", {"three.txt"}, QStringLiteral("a\r\nb\r\nc")},
        {"leading empty lines vanish", {"x.txt"}, QStringLiteral("x")},
        {"an empty file keeps the input", {"empty.txt"}, kEarlierInput},
        {"a folder and a missing file change nothing",
         {"folder", "missing.txt", "/nonexistent/dir/y.txt"},
         kEarlierInput,
         false},
        {"the last file with a line wins",
         {"x.txt", "three.txt", "empty.txt", "folder", "missing.txt"},
         QStringLiteral("a\r\nb\r\nc")},
        {"an absolute path",
         {QDir::current().absoluteFilePath("x.txt").toStdString()},
         QStringLiteral("x")},
        {"a name that is not ASCII", {"ねこ.txt"}, QStringLiteral("neko")},
        {"a name that is not UTF-8", {kShiftJisName}, QStringLiteral("neko in Shift-JIS")},
        {"no files", {}, kEarlierInput, false},
    };
    // One window serves all cases, so each must set the input anew; otherwise a case that keeps
    // the input would see the text of the case before it.
    frmMain& form = StartWindow();
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetInputText(kEarlierInput);
        form.OpenFiles(c.files);
        EXPECT_EQ(InputText(form), c.input_after);
        // Cases with caret_to_end false leave the caret unchecked; they only compare the text.
        if (c.caret_to_end) {
            EXPECT_TRUE(CaretAtEnd(*form.txtE));
        }
        EXPECT_TRUE(OutputText().contains(kivo::ui::ToQString(kivo::ui::settings::kMakerNotice)))
            << "the about text stays in the output box";
    }
}

// RunProgram makes its own window and hands out no reference to it, so the posted steps look it up
// among the application's top-level widgets. Returns null when no main window is visible.
frmMain* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frmMain*>(widget); form && form->isVisible()) return form;
    return nullptr;
}

// Each file named on the command line that cannot be read gets one line; the window opens all the
// same. A dropped file that cannot be read is passed over in silence.
TEST_F(OpenFilesTest, TheProgramShowsTheFilesOfItsCommandLineAndNamesThoseItCannotRead) {
    WriteSampleDictionary();
    std::optional<QString> shown_input;
    bool dropped = false;
    // These steps are queued before RunProgram starts, because that call returns only when the
    // program is over; they run from its event loop. The locals captured by reference outlive the
    // call. If no window is found, shown_input stays unset and the comparison at the end fails.
    Post([&] {
        frmMain* form = ShownWindow();
        if (form == nullptr) return;
        // Read before the drop, so that the text compared below can only come from the command
        // line.
        shown_input = InputText(*form);
        dropped = DragAndDrop(form->txtE,
                              *FileList({QStringLiteral("missing.txt"), QStringLiteral("folder")}))
                      .dropped;
        // Closing the window is what lets RunProgram return, with status 0.
        form->close();
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({"missing.txt", "three.txt", "folder", "empty.txt"}), 0);
    // The comparison is exact, so it proves three things: the two unreadable names are reported in
    // command-line order, the readable and the empty file cause no line, and the drop of the same
    // two names, made while stderr is captured, adds nothing.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kivo: missing.txt: No such file or directory\nkivo: folder: not a regular file\n");
    EXPECT_EQ(shown_input, QStringLiteral("a\r\nb\r\nc"));
    EXPECT_TRUE(dropped);
}

// No dictionary is written and no step is posted to close a window, so the run has to end by
// itself: with status 1 and a single error box, although a readable file was named.
TEST_F(OpenFilesTest, WithoutADictionaryTheFilesDoNotKeepTheWindowOpen) {
    EXPECT_EQ(RunProgram({"three.txt"}), 1);
    EXPECT_EQ(error_boxes.size(), 1u);
}

// One command line and its reading. It either gives files for the window to open or an answer that
// ends the program, and exit_status says which of the two is expected.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    kivo::ui::FilePaths files;
    std::optional<int> exit_status;  // set when the command line is answered without a window
    // Only the beginning is compared, so the help text and the later parts of the version number
    // may change without touching these cases.
    const char* answer_begins = "";
    bool to_standard_error = false;
};

TEST(KivoCommandLineTest, FilesOptionsAndMistakes) {
    const ParseCase cases[] = {
        {"no arguments", {}, {}, std::nullopt},
        {"files in order",
         {"b.txt", "/tmp/a.txt", "b.txt"},
         {"b.txt", "/tmp/a.txt", "b.txt"},
         std::nullopt},
        {"after --, a name that looks like an option",
         {"--", "-v", "--help"},
         {"-v", "--help"},
         std::nullopt},
        {"a lone dash is a name", {"-"}, {"-"}, std::nullopt},
        {"only the first -- ends the options", {"a", "--", "--"}, {"a", "--"}, std::nullopt},
        {"names that are not UTF-8 keep their bytes",
         {kShiftJisName, "--", "\xe9", "\xea"},
         {kShiftJisName, "\xe9", "\xea"},
         std::nullopt},
        {"--folder without a value",
         {"--folder"},
         {},
         2,
         "kivo: Missing value after '--folder'.",
         true},
        {"--help", {"--help"}, {}, 0, "Usage: "},
        {"-h among files", {"a.txt", "-h"}, {}, 0, "Usage: "},
        {"--version", {"--version"}, {}, 0, "kivo 4."},
        {"-v", {"-v"}, {}, 0, "kivo 4."},
        {"an unknown option", {"--bogus", "a.txt"}, {}, 2, "kivo: Unknown option 'bogus'.", true},
        {"the parser's --help-all is not offered", {"--help-all"}, {}, 2, "kivo: Unknown", true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"kivo"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const KivoCommandLine command = ParseKivoCommandLine(arguments);
        // Files are compared for answered command lines as well, where the list must be empty:
        // "a.txt -h" gives the help and no file.
        EXPECT_EQ(command.files, c.files);

        // An assertion rather than an expectation, since the lines below dereference both
        // optionals. When it fails, it ends the test and the remaining cases do not run.
        ASSERT_EQ(command.answer.has_value(), c.exit_status.has_value());
        if (!command.answer) continue;
        EXPECT_EQ(command.answer->exit_status, *c.exit_status);
        EXPECT_TRUE(command.answer->text.startsWith(QString::fromUtf8(c.answer_begins)))
            << command.answer->text.toStdString();
        EXPECT_EQ(command.answer->to_standard_error, c.to_standard_error);
    }
}

// The option takes its value whatever it looks like: in "--folder -x.txt" the second argument is
// the folder and not an unknown option. After "--" the word is an ordinary file name, so folder
// stays nullopt and both arguments become files.
TEST(KivoCommandLineTest, TheFolderOptionTakesTheNextArgumentOrWhatFollowsItsEquals) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> folder;
        kivo::ui::FilePaths files;
    } cases[] = {
        {{"a"}, std::nullopt, {"a"}},
        {{"--folder", "f", "a"}, "f", {"a"}},
        {{"a", "--folder=f"}, "f", {"a"}},
        {{"--folder", "f", "--folder=", "b"}, "", {"b"}},  // the last one counts
        {{"--folder", "-x.txt"}, "-x.txt", {}},
        {{"--", "--folder", "f"}, std::nullopt, {"--folder", "f"}},
        {{"--folder", "\xe9", "\xea"}, "\xe9", {"\xea"}},  // bytes, not text
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"kivo"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const KivoCommandLine command = ParseKivoCommandLine(arguments);
        EXPECT_FALSE(command.answer) << arguments.size();
        // The number in the failure message counts the program's name too, so "--folder f a" is
        // reported as 4.
        EXPECT_EQ(command.folder, c.folder) << arguments.size();
        EXPECT_EQ(command.files, c.files) << arguments.size();
    }
}

// Qt would take "-style x" after "--" for its own option, and "-platform x" would end kivo.
TEST(KivoCommandLineTest, TheToolkitSeesOnlyTheArgumentsBeforeTheEndOfOptions) {
    // toolkit_argc is the number of leading arguments that Qt may see, the program's name
    // included. For "kivo a.txt -- -style b.txt --" it is 2: counting stops at the first "--", and
    // neither that mark nor anything after it is passed on. An empty argv gives 0, so the function
    // must not take a program name for granted.
    const struct {
        std::vector<const char*> argv;
        int toolkit_argc;
    } cases[] = {
        {{"kivo"}, 1},
        {{"kivo", "-platform", "offscreen", "a.txt"}, 4},
        {{"kivo", "a.txt", "--", "-style", "b.txt", "--"}, 2},
        {{"kivo", "--"}, 1},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivo::ui::ToolkitArgumentCount(static_cast<int>(c.argv.size()), c.argv.data()),
                  c.toolkit_argc)
            << c.argv.size();
}

// Sets the display variables for one test and puts back what the process had.
class DisplayEnvironment {
  public:
    // Clears every variable in kNames, so that the result does not depend on the desktop or
    // terminal the tests run in, and then sets DISPLAY if one is given. Each old value is copied
    // into a string before unsetenv, because the pointer from getenv need not stay valid after it.
    explicit DisplayEnvironment(std::optional<std::string> display) {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        if (display) ::setenv("DISPLAY", display->c_str(), 1);
    }
    // A copy would put the variables back a second time, possibly in the middle of another test.
    DisplayEnvironment(const DisplayEnvironment&) = delete;
    DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;
    // All names are cleared before the saved ones are restored: a variable that the test set
    // itself, but that the process did not have, would otherwise remain for later tests.
    ~DisplayEnvironment() {
        for (const char* name : kNames) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }

  private:
    // A test may freely set or unset the variables listed here, since the destructor takes care of
    // them. One that is not in the list would not be put back.
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                             "QT_QPA_PLATFORM"};
    // Holds only variables that were set at the start; a name missing here ends up unset again.
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(KivoCommandLineTest, WithoutADisplayOnlyTheToolkitsOwnPlatformOrDisplayOpensTheWindow) {
    // An option counts only when spelled as Qt reads it: one or two dashes, the exact name, and
    // the value as a separate argument. So "-platform offscreen" opens the window, while
    // "-platform=offscreen", "-displays :1" and a final "-platform" without a value are refused.
    const struct {
        std::vector<const char*> argv;
        std::optional<std::string> display;
        bool refused;
    } cases[] = {
        {{"kivo"}, std::nullopt, true},
        {{"kivo", "a.txt"}, "", true},  // set but empty
        {{"kivo"}, ":0", false},
        {{"kivo", "-platform", "offscreen"}, std::nullopt, false},
        {{"kivo", "--platform", "offscreen", "a.txt"}, std::nullopt, false},
        {{"kivo", "-display", ":1"}, std::nullopt, false},
        {{"kivo", "--display", ":1"}, std::nullopt, false},
        // Not the toolkit's platform or display: other options, no name, a file.
        {{"kivo", "-platformtheme", "gtk3"}, std::nullopt, true},
        {{"kivo", "-platform=offscreen"}, std::nullopt, true},
        {{"kivo", "a.txt", "-platform"}, std::nullopt, true},
        {{"kivo", "-displays", ":1"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case starts from the process's own variables.
        const DisplayEnvironment environment(c.display);
        const auto answer =
            kivo::ui::NoDisplayAnswer(static_cast<int>(c.argv.size()), c.argv.data());
        // The message uses argv.back(), so every case needs at least the program's name.
        EXPECT_EQ(answer.has_value(), c.refused) << c.argv.size() << " " << c.argv.back();
        if (answer) {
            EXPECT_EQ(answer->exit_status, 2);
            EXPECT_TRUE(answer->text.startsWith(QStringLiteral("kivo: cannot open the window")));
        }
    }
}

TEST(KivoCommandLineTest, HelpAndVersionNameTheProgramAndItsVersion) {
    const KivoCommandLine help = ParseKivoCommandLine({"kivo", "--help"});
    ASSERT_TRUE(help.answer);
    for (const char* part : {"[FILE...]", "--version", "kivo.dic"})
        EXPECT_TRUE(help.answer->text.contains(QString::fromUtf8(part))) << part;
    const KivoCommandLine version = ParseKivoCommandLine({"kivo", "--version"});
    ASSERT_TRUE(version.answer);
    // The whole text is compared, final line break included, and is built from the settings'
    // constants, so a new version number needs no change here.
    EXPECT_EQ(version.answer->text, QStringLiteral("kivo %1.%2.%3\n")
                                        .arg(kivo::ui::settings::kVersionMajor)
                                        .arg(kivo::ui::settings::kVersionMinor)
                                        .arg(kivo::ui::settings::kVersionRevision));
}

// What one run of the program left behind. The status stays -1 when the program did not finish in
// time or did not exit normally, which no expected status equals.
struct ExeRun {
    int exit_status = -1;
    QByteArray out;
    QByteArray err;
    QStringList left_in_folder;
    QStringList left_in_home;  // besides the runtime folder
};

// A display number on which no X server listens, found at run time: no socket or lock file in
// /tmp, and nothing that answers on the abstract socket that an X server also listens on.
int FreeDisplayNumber() {
    // The search starts at a number from 100 to 499 that depends on the process, so that test
    // processes running side by side tend to try different ones: process 1234 starts at 134. It
    // goes upwards until a number is free.
    for (int number = 100 + static_cast<int>(::getpid() % 400);; ++number) {
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        if (::access(name.c_str(), F_OK) == 0 ||
            ::access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        // Zeroing the address supplies the leading NUL that marks an abstract name; the path is
        // then copied in behind it.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(name.begin(), name.end(), address.sun_path + 1);  // abstract: a NUL first
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // An abstract name is as long as the address length says, and trailing zeros would belong
        // to it. So the length covers just the family field, the NUL and the name: for
        // "/tmp/.X11-unix/X134" that is 2 + 1 + 19 = 22 bytes on Linux. Passing sizeof(address)
        // would ask for a different socket and miss a running server.
        const bool answered =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address),
                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) ==
            0;
        ::close(probe);
        if (!answered) return number;
    }
}

// Found once when the test program starts, so that the display given to the child process and the
// one expected in its message are the same.
const QString kFreeDisplay = QStringLiteral(":%1").arg(FreeDisplayNumber());

// The display that the child process finds in its environment. kOffscreen hands on the test
// process's own display variables unchanged; the other values first remove DISPLAY,
// WAYLAND_DISPLAY and QT_QPA_PLATFORM and then set only what they name.
enum class Display {
    kOffscreen,
    kNone,
    kUnreachableX,
    kUnreachableWayland,
    // The platform asked for is Wayland, with an X display named beside it.
    kWaylandPlatformBesideX,
    // The platform asked for is X, with a Wayland display named beside it.
    kXcbPlatformBesideWayland,
};

// The real program in an empty folder of its own, with HOME and a runtime folder in another, and
// no kivo.dic to read; with kNone it has no display to open, as in a terminal over ssh.
ExeRun RunKivoExe(const QStringList& arguments, Display display, bool output_closed = false) {
    // Both folders are deleted when this function returns, so their contents must be listed before
    // that. They are declared before the process object and therefore outlive it.
    QTemporaryDir folder;
    QTemporaryDir home;
    // Only the owner gets access, as the XDG rules demand of a runtime folder; Qt prints a warning
    // about other permissions, which would disturb the checks on standard error.
    QDir(home.path())
        .mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess kivo;
    kivo.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These would take precedence over the defaults below HOME and could lead the program to
    // folders outside the temporary one.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
    if (display != Display::kOffscreen) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        const auto set = [&](const char* name, const QString& value) {
            environment.insert(QString::fromLatin1(name), value);
        };
        // No server listens on these.
        if (display == Display::kUnreachableX) set("DISPLAY", kFreeDisplay);
        if (display == Display::kUnreachableWayland)
            set("WAYLAND_DISPLAY", QStringLiteral("no-such-wayland"));
        if (display == Display::kWaylandPlatformBesideX ||
            display == Display::kXcbPlatformBesideWayland) {
            set("DISPLAY", kFreeDisplay);
            set("WAYLAND_DISPLAY", QStringLiteral("no-such-wayland"));
            set("QT_QPA_PLATFORM", display == Display::kWaylandPlatformBesideX
                                       ? QStringLiteral("wayland")
                                       : QStringLiteral("xcb"));
        }
    }
    kivo.setProcessEnvironment(environment);
    // The shell closes standard output and then replaces itself with the program, so the status
    // and the error text are the program's own. With sh -c, the first argument after the script
    // becomes $0 and the rest "$@": here $0 is the program's path and "$@" its arguments, passed
    // on without being split again.
    if (output_closed)
        kivo.start(QStringLiteral("/bin/sh"),
                   QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"),
                               QStringLiteral(KIVO_EXE)} +
                       arguments);
    else
        kivo.start(QStringLiteral(KIVO_EXE), arguments);
    ExeRun run;
    // Also false when the program could not be started. The second wait lets the killed process
    // end before its object and folders go away.
    if (!kivo.waitForFinished(20000)) {
        kivo.kill();
        kivo.waitForFinished();
        return run;
    }
    // After a crash exitCode means nothing, so an abort is reported as -1 and cannot pass for the
    // status 2 of an orderly refusal.
    run.exit_status = kivo.exitStatus() == QProcess::NormalExit ? kivo.exitCode() : -1;
    run.out = kivo.readAllStandardOutput();
    run.err = kivo.readAllStandardError();
    run.left_in_folder = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    run.left_in_home = QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    return run;
}

TEST(KivoProgramTest, AnswersItsOptionsWithoutAWindowOrAFile) {
    struct Case {
        QStringList arguments;
        int exit_status;
        const char* out_begins;
        const char* err_has;
        Display display = Display::kOffscreen;
        bool output_closed = false;
    };
    // The cases fix an order of precedence: help, version and mistakes in the options are answered
    // before any display is looked for, and only then does a missing display end the program. A
    // failed write of the answer turns status 0 into 2 and is reported on standard error.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ", ""},
        {{"-h", "some.txt"}, 0, "Usage: ", ""},
        {{"--version"}, 0, "kivo 4.", ""},
        {{"--no-such-option"}, 2, "", "kivo: Unknown option 'no-such-option'."},
        {{"--help"}, 0, "Usage: ", "", Display::kNone},
        {{"--version"}, 0, "kivo 4.", "", Display::kNone},
        {{"--version"}, 2, "", "kivo: write error: ", Display::kNone, true},
        {{"--help"}, 2, "", "kivo: write error: ", Display::kOffscreen, true},
        // Without a display the window cannot open, whatever else the command line says; a
        // platform of the toolkit's own may need none.
        {{}, 2, "", "kivo: cannot open the window: no display (DISPLAY", Display::kNone},
        {{"some.txt"}, 2, "", "kivo: cannot open the window: no display", Display::kNone},
        {{"-platform", "offscreen", "--no-such-option"},
         2,
         "",
         "kivo: Unknown option 'no-such-option'.",
         Display::kNone},
        // A mistake in kivo's own options comes before any display, also beside the toolkit's.
        {{"--bogus"}, 2, "", "kivo: Unknown option 'bogus'.", Display::kNone},
        {{"--bogus"}, 2, "", "kivo: Unknown option 'bogus'.", Display::kUnreachableX},
        {{"-style", "fusion", "--bogus"},
         2,
         "",
         "kivo: Unknown option 'bogus'.",
         Display::kUnreachableWayland},
        {{"--help"}, 0, "Usage: kivo [options] [FILE...]\n", "", Display::kUnreachableX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() +
                     (c.display == Display::kNone ? " without a display" : "") +
                     (c.output_closed ? " with standard output closed" : ""));
        const ExeRun run = RunKivoExe(c.arguments, c.display, c.output_closed);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_TRUE(run.out.startsWith(c.out_begins)) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.err_has)) << run.err.toStdString();
        EXPECT_EQ(run.left_in_folder, QStringList()) << "no kivo.dic or kivo.dat is created";
        // The runtime folder was made by RunKivoExe itself; anything beside it would have been
        // created by the program.
        EXPECT_EQ(run.left_in_home, QStringList{QStringLiteral("runtime")}) << "no Kivo folder";
    }
}

// A display that is named but cannot be reached ends the program as no display does: one line and
// status 2, not the toolkit's abort and its advice.
TEST(KivoProgramTest, ADisplayThatCannotBeReachedIsOneLineAndStatus2) {
    const std::string x = "DISPLAY=" + kFreeDisplay.toStdString();
    // named is the variable and value that must stand right after the opening parenthesis of the
    // message. In the last two cases both displays are set, so it shows which one the program
    // blamed.
    const struct {
        Display display;
        std::string named;
    } cases[] = {
        {Display::kUnreachableX, x},
        {Display::kUnreachableWayland, "WAYLAND_DISPLAY=no-such-wayland"},
        // The platform that failed is named, not another display that happens to be set.
        {Display::kWaylandPlatformBesideX, "WAYLAND_DISPLAY=no-such-wayland"},
        {Display::kXcbPlatformBesideWayland, x},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const ExeRun run = RunKivoExe({QStringLiteral("some.txt")}, c.display);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_TRUE(run.err.startsWith(QByteArray("kivo: cannot open the window: no display (") +
                                       QByteArray::fromStdString(c.named) +
                                       " cannot be reached); "))
            << run.err.toStdString();
        // One line break, and that at the very end, means one line in all: a message of Qt's own
        // beside it would be noticed here.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith('\n'));
        EXPECT_EQ(run.left_in_folder, QStringList());
        EXPECT_EQ(run.left_in_home, QStringList{QStringLiteral("runtime")});
    }
}

TEST(KivoCommandLineTest, TheFailedPlatformNamesTheDisplayItNeeded) {
    // WAYLAND_DISPLAY is set by hand after this object has saved the old value, and the object's
    // destructor restores it with the others.
    const DisplayEnvironment environment(":7");
    ::setenv("WAYLAND_DISPLAY", "w-1", 1);
    // platforms has the form of QT_QPA_PLATFORM: names separated by semicolons, each with optional
    // settings after a colon. "wayland;xcb" names both displays in the order of the list,
    // "wayland-egl:option" counts as Wayland, and a platform that needs neither display is named
    // itself.
    const struct {
        const char* platforms;
        const char* text;
    } cases[] = {
        {"", "DISPLAY=:7, WAYLAND_DISPLAY=w-1 cannot be reached"},
        {"xcb", "DISPLAY=:7 cannot be reached"},
        {"wayland", "WAYLAND_DISPLAY=w-1 cannot be reached"},
        {"wayland-egl:option", "WAYLAND_DISPLAY=w-1 cannot be reached"},
        {"wayland;xcb", "WAYLAND_DISPLAY=w-1, DISPLAY=:7 cannot be reached"},
        {"eglfs", "the window toolkit's platform eglfs cannot be started"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivo::ui::UnreachableDisplayText(QString::fromLatin1(c.platforms)),
                  QString::fromUtf8(c.text))
            << c.platforms;
    ::unsetenv("WAYLAND_DISPLAY");
    // With the variable unset, the text names wayland-0, the socket that Wayland clients try by
    // default.
    EXPECT_EQ(kivo::ui::UnreachableDisplayText(QStringLiteral("wayland")),
              QStringLiteral("the Wayland display wayland-0 (WAYLAND_DISPLAY not set) cannot be "
                             "reached"));
}

// What a terminal shows: a character of the East Asian wide or fullwidth ranges takes two
// columns.
int Columns(const QString& line) {
    int columns = 0;
    // Whole code points are counted: in UTF-16 a character from U+20000 on is two units, neither
    // of which would fall in the last range.
    for (const char32_t c : line.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
                          (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
                          (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
                          (c >= 0xffe0 && c <= 0xffe6) || c >= 0x20000;
        columns += wide ? 2 : 1;
    }
    return columns;
}

TEST(KivoCommandLineTest, HelpFitsEightyColumns) {
    // Checks the measure itself first: a and b take 1 column each, the two kanji 2 each, and the
    // halfwidth kana U+FF76 lies between the ranges ending at U+FF60 and starting at U+FFE0 and
    // takes 1, which makes 7.
    EXPECT_EQ(Columns(QStringLiteral("ab翻訳ｶ")), 7);
    // The program is called by a long path to show that the usage line gives only its bare name;
    // with the path in it, the width would depend on where the program is installed.
    const KivoCommandLine help =
        ParseKivoCommandLine({"/a/long/prefix/of/many/folders/bin/kivo", "--help"});
    ASSERT_TRUE(help.answer);
    EXPECT_TRUE(help.answer->text.startsWith(QStringLiteral("Usage: kivo [options]")));
    for (const QString& line : help.answer->text.split(u'\n'))
        EXPECT_LE(Columns(line), 80) << line.toStdString();
}

TEST(KivoCommandLineTest, TheToolkitsOwnOptionsAreLeftForIt) {
    // An option of Qt's goes together with its value: "-style fusion" loses two arguments,
    // "-style=fusion" and "-reverse" one each. "-platform=offscreen" is kept, since Qt does not
    // read that form, and so kivo's own parser gets to see it. From "--" on nothing is removed.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> kept;
    } cases[] = {
        {{"kivo", "-style", "fusion", "a.txt"}, {"kivo", "a.txt"}},
        {{"kivo", "--platform", "offscreen", "--bogus"}, {"kivo", "--bogus"}},
        {{"kivo", "-style=fusion", "-reverse", "--display", ":1"}, {"kivo"}},
        {{"kivo", "-platform=offscreen", "-bogus"}, {"kivo", "-platform=offscreen", "-bogus"}},
        {{"kivo", "a", "--", "-style", "x"}, {"kivo", "a", "--", "-style", "x"}},
        {{"kivo", "--folder", "f", "-"}, {"kivo", "--folder", "f", "-"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kivo::ui::WithoutToolkitOptions(c.arguments), c.kept) << c.arguments.size();
}

}  // namespace
}  // namespace kivo_ui_test
