#include "ui/command_line.h"

#include <unistd.h>

#include <QByteArray>
#include <QCommandLineParser>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "ui/window_settings.h"

namespace kivo::ui {

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitWriteError = 2;

QString VersionText() {
    return QStringLiteral("kivo %1.%2.%3\n")
        .arg(settings::kVersionMajor)
        .arg(settings::kVersionMinor)
        .arg(settings::kVersionRevision);
}

QStringList DecodedArguments(const std::vector<std::string>& arguments) {
    QStringList decoded;
    for (const std::string& argument : arguments)
        decoded.push_back(QString::fromLocal8Bit(argument.data(), std::ssize(argument)));
    return decoded;
}

// The names as they were given. kivo has no option that takes a value, and every option it has
// answers the command line; so when none did, every argument but the first "--" is a file.
FilePaths FileArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};  // a program started without even its own name
    FilePaths files(std::next(arguments.begin()), arguments.end());
    if (const auto end_of_options = std::ranges::find(files, "--"); end_of_options != files.end())
        files.erase(end_of_options);
    return files;
}

CommandLineAnswer CannotOpenTheWindow(const QString& why) {
    return {kExitUsage,
            QStringLiteral("kivo: cannot open the window: no display (%1); kivo-translate "
                           "translates in a terminal\n")
                .arg(why),
            true};
}

CommandLineAnswer UsageError(const QString& error) {
    return {kExitUsage, QStringLiteral("kivo: %1\nTry 'kivo --help'.\n").arg(error), true};
}

// The variables that name a display for the toolkit.
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

int ToolkitArgumentCount(int argc, const char* const argv[]) {
    for (int at = 1; at < argc; ++at)
        if (std::string_view(argv[at]) == "--") return at;
    return argc;
}

std::optional<CommandLineAnswer> NoDisplayAnswer(int toolkit_argc, const char* const argv[]) {
    for (const char* name : kDisplayVariables)
        if (IsSet(name)) return std::nullopt;
    if (IsSet("QT_QPA_PLATFORM")) return std::nullopt;
    // The toolkit's own -platform NAME and -display NAME (either with two dashes) may open a
    // window where the environment names no display.
    for (int at = 1; at + 1 < toolkit_argc; ++at) {
        std::string_view option = argv[at];
        if (option.starts_with("--")) option.remove_prefix(1);
        if (option == "-platform" || option == "-display") return std::nullopt;
    }
    return CannotOpenTheWindow(QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set"));
}

namespace {

// Standard error as it was before the toolkit began to start; -1 while it is not held back.
int standard_error_before = -1;
QtMessageHandler message_handler_before = nullptr;

// The display variables that name a display, as "DISPLAY=:9"; the toolkit tried them.
QStringList DisplaysNamed() {
    QStringList named;
    for (const char* name : kDisplayVariables)
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            named.push_back(QString::fromLatin1(name) + u'=' + QString::fromLocal8Bit(value));
    return named;
}

// The toolkit ends the program right after a fatal message, so the answer has to come first.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        message_handler_before(type, context, text);
        return;
    }
    if (standard_error_before >= 0) ::dup2(standard_error_before, STDERR_FILENO);
    const QStringList named = DisplaysNamed();
    std::_Exit(PrintCommandLineAnswer(CannotOpenTheWindow(
        named.isEmpty()
            ? QStringLiteral("the window toolkit's platform cannot be started")
            : named.join(QStringLiteral(", ")) + QStringLiteral(" cannot be reached"))));
}

}  // namespace

// Standard error goes to a temporary file meanwhile: the toolkit's plugins and the libraries under
// them write their complaints there directly.
DisplayOpening::DisplayOpening() : held_(std::tmpfile()) {
    std::fflush(stderr);
    if (held_ != nullptr) {
        standard_error_before = ::dup(STDERR_FILENO);
        if (standard_error_before >= 0) ::dup2(::fileno(held_), STDERR_FILENO);
    }
    message_handler_before = qInstallMessageHandler(EndOnFatalMessage);
}

DisplayOpening::~DisplayOpening() {
    qInstallMessageHandler(message_handler_before);
    std::fflush(stderr);
    if (standard_error_before >= 0) {
        ::dup2(standard_error_before, STDERR_FILENO);
        ::close(standard_error_before);
        standard_error_before = -1;
    }
    if (held_ == nullptr) return;
    std::rewind(held_);
    char buffer[4096];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof buffer, held_)) > 0;)
        std::fwrite(buffer, 1, read, stderr);
    std::fclose(held_);
}

KivoCommandLine ParseKivoCommandLine(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns English text into a playful Japanese free translation. The files are loaded into "
        "the input box as if they had been dropped on the window. kivo reads kivo.dic and reads "
        "and writes kivo.dat in the current folder."));
    // Our own rather than the parser's, whose --help-all would open the window.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOptions({help, version});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a text file to load"),
                                 QStringLiteral("[FILE...]"));

    KivoCommandLine command;
    if (!parser.parse(DecodedArguments(arguments)))
        command.answer = UsageError(parser.errorText());
    else if (parser.isSet(help))
        command.answer = CommandLineAnswer{0, parser.helpText(), false};
    else if (parser.isSet(version))
        command.answer = CommandLineAnswer{0, VersionText(), false};
    else
        command.files = FileArguments(arguments);
    return command;
}

int PrintCommandLineAnswer(const CommandLineAnswer& answer) {
    std::FILE* stream = answer.to_standard_error ? stderr : stdout;
    if (std::fputs(answer.text.toLocal8Bit().constData(), stream) >= 0 && std::fflush(stream) == 0)
        return answer.exit_status;
    std::fprintf(stderr, "kivo: write error: %s\n", std::strerror(errno));
    return kExitWriteError;
}

}  // namespace kivo::ui
