#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/command_line.h"
#include "ui/freed_memory_reuse.h"
#include "ui/kivo_app.h"
#include "ui/user_folder.h"

namespace {

constexpr int kExitCannotStart = 2;

// --help, --version and a mistake in kivo's own options are answered before the window toolkit
// starts, so that they come where no display can be opened (a terminal over ssh, a packaging
// script) and before a display that cannot be reached. The toolkit's own options are left for it.
std::optional<kivo::ui::CommandLineAnswer> AnswerWithoutToolkit(int argc, char* argv[]) {
    const QCoreApplication plain(argc, argv);
    return kivo::ui::ParseKivoCommandLine(
               kivo::ui::WithoutToolkitOptions(std::vector<std::string>(argv, argv + argc)))
        .answer;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto early = AnswerWithoutToolkit(argc, argv))
        return kivo::ui::PrintCommandLineAnswer(*early);
    kivo::ui::KeepFreedMemoryForReuse();
    // The toolkit takes its own options out of the arguments before any "--".
    int toolkit_argc = kivo::ui::ToolkitArgumentCount(argc, argv);
    if (const auto answer = kivo::ui::NoDisplayAnswer(toolkit_argc, argv))
        return kivo::ui::PrintCommandLineAnswer(*answer);
    std::vector<std::string> arguments(argv + toolkit_argc, argv + argc);
    const auto app = [&] {
        const kivo::ui::DisplayOpening opening(toolkit_argc, argv);
        return std::make_unique<QApplication>(toolkit_argc, argv);
    }();
    arguments.insert(arguments.begin(), argv, argv + toolkit_argc);
    // Lets the desktop match the window to its menu entry (packaging/io.github.kivo.Kivo.desktop).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kivo.Kivo"));
    kivo::ui::KivoCommandLine command = kivo::ui::ParseKivoCommandLine(arguments);
    if (command.answer) return kivo::ui::PrintCommandLineAnswer(*command.answer);
    kivo::ui::InstallToolkitTranslations(*app);

    // The window reads and writes its files in the current folder.
    kivo::ui::MakeAbsolute(command.files);
    const kivo::ui::FolderEntry folder = kivo::ui::EnterKivoFolder(command.folder);
    if (folder.failure) {
        std::fprintf(stderr, "%s\n", kivo::ui::FailureLine(*folder.failure).c_str());
        return kExitCannotStart;
    }
    const int status = kivo::ui::RunKivo(*app, {}, command.files);
    if (folder.dictionary_still_missing) kivo::ui::RemoveDictionaryLeftEmpty();
    return status;
}
