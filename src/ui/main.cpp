#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/freed_memory_reuse.h"
#include "ui/kivo_app.h"

namespace {

// --help, --version and a mistake in the command line are answered before the window toolkit
// starts, so that they come where no display can be opened (a terminal over ssh, a packaging
// script). With a display, a mistake may be one of the toolkit's own options, which it takes out
// of the command line before kivo reads it again.
std::optional<kivo::ui::CommandLineAnswer> AnswerWithoutToolkit(int argc, char* argv[]) {
    const QCoreApplication plain(argc, argv);
    return kivo::ui::ParseKivoCommandLine(std::vector<std::string>(argv, argv + argc)).answer;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::optional<kivo::ui::CommandLineAnswer> early = AnswerWithoutToolkit(argc, argv);
    if (early && early->exit_status == 0) return kivo::ui::PrintCommandLineAnswer(*early);
    kivo::ui::KeepFreedMemoryForReuse();
    // The toolkit takes its own options out of the arguments before any "--".
    int toolkit_argc = kivo::ui::ToolkitArgumentCount(argc, argv);
    // Without a display the toolkit takes no option, and a mistake stands.
    if (const auto answer = kivo::ui::NoDisplayAnswer(toolkit_argc, argv))
        return kivo::ui::PrintCommandLineAnswer(early.value_or(*answer));
    std::vector<std::string> arguments(argv + toolkit_argc, argv + argc);
    const auto app = [&] {
        const kivo::ui::DisplayOpening opening;
        return std::make_unique<QApplication>(toolkit_argc, argv);
    }();
    arguments.insert(arguments.begin(), argv, argv + toolkit_argc);
    // Lets the desktop match the window to its menu entry (packaging/io.github.kivo.Kivo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kivo.Kivo"));
    const kivo::ui::KivoCommandLine command = kivo::ui::ParseKivoCommandLine(arguments);
    if (command.answer) return kivo::ui::PrintCommandLineAnswer(*command.answer);
    return kivo::ui::RunKivo(*app, {}, command.files);
}
