#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/freed_memory_reuse.h"
#include "ui/kivo_app.h"

namespace {

// --help and --version are answered before the window toolkit starts, so that they work where
// no display can be opened (a terminal over ssh, a packaging script). Anything else is read
// again once the toolkit has taken its own options out of the command line.
std::optional<kivo::ui::CommandLineAnswer> AnswerWithoutDisplay(int argc, char* argv[]) {
    const QCoreApplication plain(argc, argv);
    std::optional<kivo::ui::CommandLineAnswer> answer =
        kivo::ui::ParseKivoCommandLine(std::vector<std::string>(argv, argv + argc)).answer;
    if (answer && answer->exit_status != 0) return std::nullopt;
    return answer;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<kivo::ui::CommandLineAnswer> answer = AnswerWithoutDisplay(argc, argv))
        return kivo::ui::PrintCommandLineAnswer(*answer);
    kivo::ui::KeepFreedMemoryForReuse();
    // The toolkit takes its own options out of the arguments before any "--".
    int toolkit_argc = kivo::ui::ToolkitArgumentCount(argc, argv);
    if (const auto answer = kivo::ui::NoDisplayAnswer(toolkit_argc, argv))
        return kivo::ui::PrintCommandLineAnswer(*answer);
    std::vector<std::string> arguments(argv + toolkit_argc, argv + argc);
    QApplication app(toolkit_argc, argv);
    arguments.insert(arguments.begin(), argv, argv + toolkit_argc);
    // Lets the desktop match the window to its menu entry (packaging/io.github.kivo.Kivo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kivo.Kivo"));
    const kivo::ui::KivoCommandLine command = kivo::ui::ParseKivoCommandLine(arguments);
    if (command.answer) return kivo::ui::PrintCommandLineAnswer(*command.answer);
    return kivo::ui::RunKivo(app, {}, command.files);
}
