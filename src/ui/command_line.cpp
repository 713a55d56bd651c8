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

// Decoding can lose bytes that are not valid in the locale, so the result serves to recognise
// options, while file names are taken from the undecoded arguments.
QStringList DecodedArguments(const std::vector<std::string>& arguments) {
    QStringList decoded;
    for (const std::string& argument : arguments)
        decoded.push_back(QString::fromLocal8Bit(argument.data(), std::ssize(argument)));
    return decoded;
}

constexpr std::string_view kFolderOption = "--folder";

// The names as they were given. --folder is kivo's only option that takes a value, and every
// other option answers the command line; so when none did, every argument is a file but --folder
// with its value and the first "--".
void TakeFilesAndFolder(const std::vector<std::string>& arguments, KivoCommandLine& command) {
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--") {
            command.files.insert(command.files.end(),
                                 arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                 arguments.end());
            return;
        }
        if (argument == kFolderOption && at + 1 < arguments.size())
            command.folder = arguments[++at];
        else if (argument.starts_with(std::string(kFolderOption) + '='))
            command.folder = argument.substr(kFolderOption.size() + 1);
        else
            command.files.push_back(argument);
    }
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

// The options that Qt's application objects and its X11 and Wayland platforms take out of the
// command line, with one dash or two: those that take their value from the next argument, those
// that take it after '=' in the same one ("-style=fusion"), and those that take none.
constexpr std::string_view kToolkitOptionsWithValue[] = {"platform",
                                                         "platformpluginpath",
                                                         "platformtheme",
                                                         "plugin",
                                                         "qwindowgeometry",
                                                         "geometry",
                                                         "qwindowicon",
                                                         "icon",
                                                         "qwindowtitle",
                                                         "title",
                                                         "session",
                                                         "display",
                                                         "name",
                                                         "style",
                                                         "stylesheet",
                                                         "visual",
                                                         "ncols",
                                                         "cmap",
                                                         "im"};
constexpr std::string_view kToolkitOptionsWithEquals[] = {
    "style=", "stylesheet=", "qmljsdebugger=", "dialogs=", "fontengine="};
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "testability",
                                              "nograb",  "dograb",      "sync"};

// The option's name without its dashes, or the empty text when the argument is no option.
std::string_view ToolkitOptionName(std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument.size() < 2 || argument.front() != '-') return {};
    return argument.substr(1);
}

}  // namespace

std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view name =
            at == 0 ? std::string_view() : ToolkitOptionName(arguments[at]);
        if (arguments[at] == "--") {
            kept.insert(kept.end(), arguments.begin() + static_cast<std::ptrdiff_t>(at),
                        arguments.end());
            break;
        }
        if (!name.empty() && std::ranges::find(kToolkitOptionsWithValue, name) !=
                                 std::ranges::end(kToolkitOptionsWithValue)) {
            ++at;  // its value
            continue;
        }
        if (!name.empty() &&
            (std::ranges::find(kToolkitFlags, name) != std::ranges::end(kToolkitFlags) ||
             std::ranges::any_of(kToolkitOptionsWithEquals, [&](std::string_view prefix) {
                 return name.starts_with(prefix);
             })))
            continue;
        kept.push_back(arguments[at]);
    }
    return kept;
}

int ToolkitArgumentCount(int argc, const char* const argv[]) {
    // Starts past the program name; for "kivo -style x -- f" the count is 3, which leaves out the
    // "--" itself.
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
    for (int at = 1; at + 1 < toolkit_argc; ++at)
        if (const std::string_view name = ToolkitOptionName(argv[at]);
            name == "platform" || name == "display")
            return std::nullopt;
    return CannotOpenTheWindow(QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set"));
}

namespace {

// Standard error as it was before the toolkit began to start; -1 while it is not held back.
int standard_error_before = -1;
QtMessageHandler message_handler_before = nullptr;

// The platforms asked for while the toolkit starts; empty for its default.
QString platforms_asked_for;

// The display variables that name a display, as "DISPLAY=:9"; the toolkit tried them.
QStringList DisplaysNamed() {
    QStringList named;
    for (const char* name : kDisplayVariables)
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            named.push_back(QString::fromLatin1(name) + u'=' + QString::fromLocal8Bit(value));
    return named;
}

// What a platform of the toolkit's needs to reach, as "DISPLAY=:9"; empty for a platform that
// needs no display server.
QString DisplayNeededBy(const QString& platform) {
    const auto named = [](const char* name, const char* unset) {
        const QByteArray value = qgetenv(name);
        return value.isEmpty() ? QString::fromLatin1(unset)
                               : QString::fromLatin1(name) + u'=' + QString::fromLocal8Bit(value);
    };
    if (platform == u"xcb") return named("DISPLAY", "the X display (DISPLAY not set)");
    if (platform.startsWith(u"wayland")) {
        if (!qgetenv("WAYLAND_SOCKET").isEmpty()) return named("WAYLAND_SOCKET", "");
        return named("WAYLAND_DISPLAY", "the Wayland display wayland-0 (WAYLAND_DISPLAY not set)");
    }
    return {};
}

// The toolkit ends the program right after a fatal message, so the answer has to come first.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        message_handler_before(type, context, text);
        return;
    }
    if (standard_error_before >= 0) ::dup2(standard_error_before, STDERR_FILENO);
    std::_Exit(
        PrintCommandLineAnswer(CannotOpenTheWindow(UnreachableDisplayText(platforms_asked_for))));
}

}  // namespace

QString UnreachableDisplayText(const QString& platforms) {
    QStringList named;
    if (platforms.isEmpty()) {
        named = DisplaysNamed();
    } else {
        // Each choice may carry options: "wayland:option".
        for (const QString& choice : platforms.split(u';', Qt::SkipEmptyParts)) {
            const QString display = DisplayNeededBy(choice.section(u':', 0, 0));
            if (display.isEmpty())
                return QStringLiteral("the window toolkit's platform %1 cannot be started")
                    .arg(platforms);
            named.push_back(display);
        }
    }
    if (named.isEmpty()) return QStringLiteral("the window toolkit's platform cannot be started");
    return named.join(QStringLiteral(", ")) + QStringLiteral(" cannot be reached");
}

// Standard error goes to a temporary file meanwhile: the toolkit's plugins and the libraries under
// them write their complaints there directly.
DisplayOpening::DisplayOpening(int toolkit_argc, const char* const argv[]) : held_(std::tmpfile()) {
    platforms_asked_for = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    for (int at = 1; at + 1 < toolkit_argc; ++at)
        if (ToolkitOptionName(argv[at]) == "platform")
            platforms_asked_for = QString::fromLocal8Bit(argv[at + 1]);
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

namespace {

// Headed "Usage: kivo", not by the program's path, which can be long.
QString HelpText(const QCommandLineParser& parser) {
    const QString text = parser.helpText();
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    return options < 0 ? text : QStringLiteral("Usage: kivo") + text.mid(options);
}

}  // namespace

KivoCommandLine ParseKivoCommandLine(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    // Lines of at most 80 columns, as the parser lays out the options.
    parser.setApplicationDescription(QStringLiteral(
        "Turns English text into a playful Japanese free translation. Each FILE is\n"
        "loaded into the input box as if it had been dropped on the window.\n"
        "kivo reads kivo.dic and reads and writes kivo.dat in its folder: DIR when\n"
        "--folder is given, else $XDG_CONFIG_HOME/kivo (~/.config/kivo by default),\n"
        "where missing files are copied from ~/.local/share/kivo, the folder of\n"
        "earlier versions, or else from the installed samples."));
    const QCommandLineOption folder(
        QString::fromLatin1(kFolderOption.substr(2)),
        QStringLiteral("Keep kivo.dic and kivo.dat in DIR, which must exist."),
        QStringLiteral("DIR"));
    // Our own rather than the parser's, whose --help-all would open the window.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    parser.addOptions({folder, help, version});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a text file to load"),
                                 QStringLiteral("[FILE...]"));

    KivoCommandLine command;
    if (!parser.parse(DecodedArguments(arguments)))
        command.answer = UsageError(parser.errorText());
    else if (parser.isSet(help))
        command.answer = CommandLineAnswer{0, HelpText(parser), false};
    else if (parser.isSet(version))
        command.answer = CommandLineAnswer{0, VersionText(), false};
    else
        TakeFilesAndFolder(arguments, command);
    return command;
}

int PrintCommandLineAnswer(const CommandLineAnswer& answer) {
    std::FILE* stream = answer.to_standard_error ? stderr : stdout;
    // Output is buffered, so a full disk may show up only at the flush; without it a lost answer
    // could still exit with success.
    if (std::fputs(answer.text.toLocal8Bit().constData(), stream) >= 0 && std::fflush(stream) == 0)
        return answer.exit_status;
    std::fprintf(stderr, "kivo: write error: %s\n", std::strerror(errno));
    return kExitWriteError;
}

}  // namespace kivo::ui
