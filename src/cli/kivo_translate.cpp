// kivo-translate: the translation engine on the command line. It never writes a file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/dictionary_dump.h"
#include "cli/translate_options.h"
#include "engine/dictionary.h"
#include "engine/regular_file.h"
#include "engine/run_clock.h"
#include "engine/run_codes.h"
#include "engine/run_control.h"
#include "engine/run_messages.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace {

constexpr int kExitTranslated = 0;
constexpr int kExitNothingTranslated = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

volatile std::sig_atomic_t interrupt_requested = 0;

extern "C" void RequestCancel(int) { interrupt_requested = 1; }

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = RequestCancel;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

// The input's bytes: a regular file is mapped rather than copied; anything else (standard input,
// a pipe) is read to its end.
class InputBytes {
  public:
    InputBytes() = default;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes() { Release(); }

    bool Open(const std::string& path) {
        const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool read = MapOrRead(fd);
        if (fd != STDIN_FILENO) ::close(fd);
        return read;
    }
    std::string_view View() const {
        return mapped_ ? std::string_view(static_cast<const char*>(mapped_), mapped_size_)
                       : std::string_view(read_);
    }
    void Release() {
        if (mapped_) ::munmap(mapped_, mapped_size_);
        mapped_ = nullptr;
        read_ = std::string();
    }

  private:
    bool MapOrRead(int fd) {
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
            mapped_size_ = static_cast<std::size_t>(status.st_size);
            void* mapped = ::mmap(nullptr, mapped_size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapped_ = mapped;
                return true;
            }
        }
        return neu::AppendAllBytes(fd, read_);
    }

    void* mapped_ = nullptr;
    std::size_t mapped_size_ = 0;
    std::string read_;
};

// The input box holds its lines ended by CR LF, whatever the file used. Works on the bytes:
// CR and LF never occur inside a multi-byte character in UTF-8 or in CP932. Returns nothing when
// every line already ends with CR LF.
std::optional<std::string> WithCrLfLineEnds(std::string_view bytes) {
    // Counted by searching for the two characters, which is fast on text with long lines.
    std::size_t lone_ends = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') ++lone_ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++lone_ends;
    if (lone_ends == 0) return std::nullopt;
    std::string out(bytes.size() + lone_ends, '\0');
    char* write = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            *write++ = '\r';
            *write++ = '\n';
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            *write++ = c;
        }
    }
    return out;
}

std::u16string DecodeInput(InputBytes& input) {
    const std::optional<std::string> normalized = WithCrLfLineEnds(input.View());
    std::u16string text = neu::DecodeUtf8OrCp932(normalized ? *normalized : input.View());
    input.Release();
    return text;
}

std::string ForTerminal(std::u16string_view text) {
    return neu::EncodeUtf8(text, neu::LineEnds::kCrLfAsLf);
}

// The output box piece by piece, so the whole text is never held twice. A CR LF split between
// two pieces is written as LF too.
void WriteForTerminal(const neu::StringSink& sink, std::ostream& out) {
    const std::vector<std::u16string>& pieces = sink.Pieces();
    std::string bytes;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::u16string_view piece = pieces[i];
        const bool line_end_continues =
            i + 1 < pieces.size() && piece.ends_with(u'\r') && pieces[i + 1].starts_with(u'\n');
        if (line_end_continues) piece.remove_suffix(1);
        const std::size_t length = neu::EncodeUtf8Into(piece, bytes, neu::LineEnds::kCrLfAsLf);
        out.write(bytes.data(), static_cast<std::streamsize>(length));
    }
}

bool LoadDictionaryReportingErrors(const std::string& path) {
    const auto print_error = [](const std::u16string& prompt, const std::u16string& title) {
        std::cerr << "kivo-translate: " << ForTerminal(title) << ": " << ForTerminal(prompt)
                  << '\n';
    };
    return neu::LoadDictionary(neu::DecodeUtf8(path), print_error,
                               neu::MissingFile::kLeaveAbsent) == neu::LoadResult::kLoaded;
}

int ExitStatusFor(neu::TranslateResult result) {
    switch (result) {
        case neu::TranslateResult::kDone:
            return kExitTranslated;
        case neu::TranslateResult::kNothingTranslated:
            return kExitNothingTranslated;
        case neu::TranslateResult::kCancelled:
            break;
    }
    return kExitCancelled;
}

int Translate(const kivo_cli::Options& options) {
    if (!LoadDictionaryReportingErrors(options.dictionary_path)) return kExitUsage;
    InputBytes input;
    if (!input.Open(options.input_path)) {
        std::cerr << "kivo-translate: cannot read " << options.input_path << '\n';
        return kExitUsage;
    }

    std::u16string text = DecodeInput(input);
    neu::StringSink out_box;
    neu::StringSink progress_panel;
    const std::uint32_t start = neu::MonotonicMilliseconds();
    neu::StopFlag.Request(neu::StopRequest::kNone);
    const neu::TranslateResult result =
        neu::TranslateText(std::move(text), out_box, progress_panel, options.level, [] {
            if (interrupt_requested) neu::StopFlag.Request(neu::StopRequest::kCancel);
        });
    neu::WriteClosingMessage(result, out_box);
    const std::int32_t elapsed = neu::ElapsedMilliseconds(start, neu::MonotonicMilliseconds());

    WriteForTerminal(out_box, std::cout);
    std::cout << '\n' << std::flush;
    if (options.stats) {
        std::cerr << ForTerminal(progress_panel.Text()) << '\n'
                  << ForTerminal(neu::TimingLine(elapsed)) << '\n';
    }
    return ExitStatusFor(result);
}

int DumpDictionary(const kivo_cli::Options& options) {
    if (!LoadDictionaryReportingErrors(options.dictionary_path)) return kExitUsage;
    kivo_cli::DumpTableAsJson(neu::DicTable, std::cout);
    std::cout.flush();
    return kExitTranslated;
}

}  // namespace

int main(int argc, char** argv) {
    InstallInterruptHandler();
    std::ios::sync_with_stdio(false);
    std::string error;
    const std::optional<kivo_cli::Options> options =
        kivo_cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kivo-translate: " << error << "\nTry 'kivo-translate --help'.\n";
        return kExitUsage;
    }
    switch (options->action) {
        case kivo_cli::Action::kHelp:
            std::cout << kivo_cli::kUsage;
            return kExitTranslated;
        case kivo_cli::Action::kVersion:
            std::cout << "kivo-translate " KIVO_VERSION "\n";
            return kExitTranslated;
        case kivo_cli::Action::kDumpDictionary:
            return DumpDictionary(*options);
        case kivo_cli::Action::kTranslate:
            break;
    }
    return Translate(*options);
}
