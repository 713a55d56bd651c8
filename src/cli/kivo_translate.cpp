// kivo-translate: the translation engine on the command line. It never writes a file.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/dictionary_dump.h"
#include "cli/translate_options.h"
#include "engine/dictionary.h"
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

std::uint32_t MillisecondClock() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ReadAll(std::FILE* file, std::string& bytes) {
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    return !std::ferror(file);
}

bool ReadInput(const std::string& path, std::string& bytes) {
    if (path == "-") return ReadAll(stdin, bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool read = ReadAll(file, bytes);
    std::fclose(file);
    return read;
}

// The input box holds its lines ended by CR LF, whatever the file used.
std::u16string WithCrLfLineEnds(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out.append(u"\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out.append(u"\r\n");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// UTF-8 with each CR LF written as LF.
std::string ForTerminal(std::u16string_view text) {
    std::string bytes = neu::EncodeUtf8(text);
    char* kept = bytes.data();
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = bytes.data(); at < end;) {
        const char* cr =
            static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        const char* stop = cr ? cr : end;
        std::memmove(kept, at, static_cast<std::size_t>(stop - at));
        kept += stop - at;
        if (!cr) break;
        if (cr + 1 == end || cr[1] != '\n') *kept++ = '\r';
        at = cr + 1;
    }
    bytes.resize(static_cast<std::size_t>(kept - bytes.data()));
    return bytes;
}

// The output box piece by piece, so the whole text is never held twice. A CR LF split between
// two pieces is written as LF too.
void WriteForTerminal(const neu::StringSink& sink, std::ostream& out) {
    const std::vector<std::u16string>& pieces = sink.Pieces();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::u16string_view piece = pieces[i];
        const bool line_end_continues =
            i + 1 < pieces.size() && piece.ends_with(u'\r') && pieces[i + 1].starts_with(u'\n');
        if (line_end_continues) piece.remove_suffix(1);
        out << ForTerminal(piece);
    }
}

bool LoadDictionaryReportingErrors(const std::string& path) {
    const auto print_error = [](const std::u16string& prompt, const std::u16string& title) {
        std::cerr << "kivo-translate: " << ForTerminal(title) << ": " << ForTerminal(prompt)
                  << '\n';
    };
    return neu::LoadDictionary(neu::DecodeUtf8(path), print_error,
                               neu::MissingFile::kLeaveAbsent) == -1;
}

int ExitStatusFor(std::int32_t result) {
    switch (result) {
        case neu::kResultDone:
            return kExitTranslated;
        case neu::kResultNothingTranslated:
            return kExitNothingTranslated;
        default:
            return kExitCancelled;
    }
}

int Translate(const kivo_cli::Options& options) {
    if (!LoadDictionaryReportingErrors(options.dictionary_path)) return kExitUsage;
    std::string bytes;
    if (!ReadInput(options.input_path, bytes)) {
        std::cerr << "kivo-translate: cannot read " << options.input_path << '\n';
        return kExitUsage;
    }

    std::u16string text = WithCrLfLineEnds(neu::DecodeUtf8OrCp932(bytes));
    bytes = std::string();
    neu::StringSink out_box;
    neu::StringSink progress_panel;
    const std::uint32_t start = MillisecondClock();
    neu::StopFlag = 0;
    const std::int32_t result =
        neu::TranslateText(std::move(text), out_box, progress_panel, options.level, [] {
            if (interrupt_requested) neu::StopFlag = 1;
        });
    neu::WriteClosingMessage(result, out_box);
    const std::int32_t elapsed = neu::ElapsedMilliseconds(start, MillisecondClock());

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
