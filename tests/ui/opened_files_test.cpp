// kivo's command line: the files it names reach the input box as dropped files do, and --help and
// --version answer without a window or a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextCursor>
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

const QString kEarlierInput = QStringLiteral("earlier input");

QString InputText(const frmMain& form) {
    return kivo::ui::ToQString(kivo::ui::TextBoxSink(*form.txtE).Text());
}

bool CaretAtEnd(const QPlainTextEdit& box) {
    const QTextCursor caret = box.textCursor();
    return caret.atEnd() && !caret.hasSelection();
}

class OpenFilesTest : public WindowTest {
  protected:
    OpenFilesTest() {
        WriteFile(QStringLiteral("three.txt"), "a\r\nb\r\nc\r\n");
        WriteFile(QStringLiteral("x.txt"), "\n\nx");
        WriteFile(QStringLiteral("empty.txt"), "");
        // A name that is not ASCII reaches the file system as it is spelled there.
        WriteFile(QStringLiteral("ねこ.txt"), "neko");
        WriteFileNamedInBytes(kShiftJisName, "neko in Shift-JIS");
        QDir().mkdir(QStringLiteral("folder"));
    }
};

struct OpenCase {
    const char* name;
    kivo::ui::FilePaths files;
    QString input_after;
    // A file that is read moves the caret to the end; a file that fails touches nothing.
    bool caret_to_end = true;
};

TEST_F(OpenFilesTest, LoadsTheFilesAsDroppedFilesAreLoaded) {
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
    frmMain& form = StartWindow();
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetInputText(kEarlierInput);
        form.OpenFiles(c.files);
        EXPECT_EQ(InputText(form), c.input_after);
        if (c.caret_to_end) {
            EXPECT_TRUE(CaretAtEnd(*form.txtE));
        }
        EXPECT_TRUE(OutputText().contains(kivo::ui::ToQString(kivo::ui::settings::kMakerNotice)))
            << "the about text stays in the output box";
    }
}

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
    Post([&] {
        frmMain* form = ShownWindow();
        if (form == nullptr) return;
        shown_input = InputText(*form);
        dropped = DragAndDrop(form->txtE,
                              *FileList({QStringLiteral("missing.txt"), QStringLiteral("folder")}))
                      .dropped;
        form->close();
    });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({"missing.txt", "three.txt", "folder", "empty.txt"}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kivo: missing.txt: No such file or directory\nkivo: folder: not a regular file\n");
    EXPECT_EQ(shown_input, QStringLiteral("a\r\nb\r\nc"));
    EXPECT_TRUE(dropped);
}

TEST_F(OpenFilesTest, WithoutADictionaryTheFilesDoNotKeepTheWindowOpen) {
    EXPECT_EQ(RunProgram({"three.txt"}), 1);
    EXPECT_EQ(error_boxes.size(), 1u);
}

struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    kivo::ui::FilePaths files;
    std::optional<int> exit_status;  // set when the command line is answered without a window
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
        EXPECT_EQ(command.files, c.files);
        ASSERT_EQ(command.answer.has_value(), c.exit_status.has_value());
        if (!command.answer) continue;
        EXPECT_EQ(command.answer->exit_status, *c.exit_status);
        EXPECT_TRUE(command.answer->text.startsWith(QString::fromUtf8(c.answer_begins)))
            << command.answer->text.toStdString();
        EXPECT_EQ(command.answer->to_standard_error, c.to_standard_error);
    }
}

// Qt would take "-style x" after "--" for its own option, and "-platform x" would end kivo.
TEST(KivoCommandLineTest, TheToolkitSeesOnlyTheArgumentsBeforeTheEndOfOptions) {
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
    explicit DisplayEnvironment(std::optional<std::string> display) {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
        if (display) ::setenv("DISPLAY", display->c_str(), 1);
    }
    DisplayEnvironment(const DisplayEnvironment&) = delete;
    DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;
    ~DisplayEnvironment() {
        for (const char* name : kNames) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    }

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                             "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(KivoCommandLineTest, WithoutADisplayOnlyTheToolkitsOwnPlatformOrDisplayOpensTheWindow) {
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
        const DisplayEnvironment environment(c.display);
        const auto answer =
            kivo::ui::NoDisplayAnswer(static_cast<int>(c.argv.size()), c.argv.data());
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
    EXPECT_EQ(version.answer->text, QStringLiteral("kivo %1.%2.%3\n")
                                        .arg(kivo::ui::settings::kVersionMajor)
                                        .arg(kivo::ui::settings::kVersionMinor)
                                        .arg(kivo::ui::settings::kVersionRevision));
}

struct ExeRun {
    int exit_status = -1;
    QByteArray out;
    QByteArray err;
    QStringList left_in_folder;
};

enum class Display { kOffscreen, kNone, kUnreachableX, kUnreachableWayland };

// The real program in an empty folder of its own, with no kivo.dic to read; with kNone it has no
// display to open, as in a terminal over ssh.
ExeRun RunKivoExe(const QStringList& arguments, Display display, bool output_closed = false) {
    QTemporaryDir folder;
    QProcess kivo;
    kivo.setWorkingDirectory(folder.path());
    if (display != Display::kOffscreen) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // No server listens there.
        if (display == Display::kUnreachableX)
            environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
        if (display == Display::kUnreachableWayland)
            environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("no-such-wayland"));
        kivo.setProcessEnvironment(environment);
    }
    if (output_closed)
        kivo.start(QStringLiteral("/bin/sh"),
                   QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"),
                               QStringLiteral(KIVO_EXE)} +
                       arguments);
    else
        kivo.start(QStringLiteral(KIVO_EXE), arguments);
    ExeRun run;
    if (!kivo.waitForFinished(20000)) {
        kivo.kill();
        kivo.waitForFinished();
        return run;
    }
    run.exit_status = kivo.exitStatus() == QProcess::NormalExit ? kivo.exitCode() : -1;
    run.out = kivo.readAllStandardOutput();
    run.err = kivo.readAllStandardError();
    run.left_in_folder = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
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
        // Without a display the toolkit takes no option of its own: the mistake comes first.
        {{"--bogus"}, 2, "", "kivo: Unknown option 'bogus'.", Display::kNone},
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
    }
}

// A display that is named but cannot be reached ends the program as no display does: one line and
// status 2, not the toolkit's abort and its advice.
TEST(KivoProgramTest, ADisplayThatCannotBeReachedIsOneLineAndStatus2) {
    const struct {
        Display display;
        const char* named;
    } cases[] = {
        {Display::kUnreachableX, "DISPLAY=:9999"},
        {Display::kUnreachableWayland, "WAYLAND_DISPLAY=no-such-wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const ExeRun run = RunKivoExe({QStringLiteral("some.txt")}, c.display);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_TRUE(run.err.startsWith(QByteArray("kivo: cannot open the window: no display (") +
                                       c.named + " cannot be reached); "))
            << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith('\n'));
        EXPECT_EQ(run.left_in_folder, QStringList());
    }
}

}  // namespace
}  // namespace kivo_ui_test
