// kivo-translate: the translation engine on the command line. It never writes a file.
#include <unistd.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/dictionary_check.h"
#include "cli/dictionary_dump.h"
#include "cli/dictionary_location.h"
#include "cli/error_line.h"
#include "cli/input_text.h"
#include "cli/interrupt.h"
#include "cli/one_line_text.h"
#include "cli/output_file.h"
#include "cli/translate_options.h"
#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/run_clock.h"
#include "engine/run_codes.h"
#include "engine/run_control.h"
#include "engine/run_messages.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitNothingTranslated = 1;
constexpr int kExitWarnings = 1;
constexpr int kExitFailure = 2;

// False, after the error line, when standard error could not take the text.
bool WriteToStandardError(std::string_view text) {
    kivo::cli::OutputFile error_output(STDERR_FILENO);
    error_output.Write(text);
    if (error_output.Flush()) return true;
    kivo::cli::PrintFailure(error_output.Failure());
    return false;
}

std::string ForTerminal(std::u16string_view text) {
    return kivo::core::EncodeUtf8(text, kivo::core::LineEnds::kCrLfAsLf);
}

// The progress panel of a command-line run. The scan rewrites it after every matched word; only
// its last text is ever shown (with --stats), so it keeps that in one buffer.
class ProgressText final : public kivo::core::TextSink {
  public:
    std::u16string Text() const override { return text_; }
    void SetText(std::u16string_view text) override {
        // Mostly the same length as before: no reallocation, no general replace.
        text_.resize(text.size());
        std::copy(text.begin(), text.end(), text_.begin());
    }

  private:
    std::u16string text_;
};

std::string DictionaryPath(const kivo::cli::Options& options) {
    return options.dictionary_path ? *options.dictionary_path : kivo::cli::DefaultDictionaryPath();
}

// On failure one line: the file, the message the window would show and the reason.
bool LoadDictionaryReportingErrors(const std::string& path, std::string* file_bytes = nullptr) {
    const std::optional<kivo::core::IoFailure> failure =
        neu::DefaultDictionary().Load(path, kivo::core::MissingFile::kLeaveAbsent, file_bytes);
    if (!failure) return true;
    kivo::cli::PrintError(kivo::cli::OnOneLine(path) + ": " +
                          ForTerminal(kivo::core::LoadFailureMessage(*failure)) + " (" +
                          failure->Reason() + ")");
    return false;
}

// A closing message as a line of standard error: standard output holds the sentences alone.
std::string NoticeLine(kivo::core::TranslateResult result) {
    const std::u16string_view message = kivo::core::ClosingMessage(result);
    return message.empty() ? std::string() : ForTerminal(message) + "\n";
}

int ExitStatusFor(kivo::core::TranslateResult result, bool input_failed) {
    if (result == kivo::core::TranslateResult::kCancelled) return kivo::cli::kExitCancelled;
    if (input_failed) return kExitFailure;
    return result == kivo::core::TranslateResult::kDone ? kExitSuccess : kExitNothingTranslated;
}

int Translate(const kivo::cli::Options& options, kivo::cli::OutputFile& out) {
    kivo::cli::CatchInterrupts(NoticeLine(kivo::core::TranslateResult::kCancelled));
    if (!LoadDictionaryReportingErrors(DictionaryPath(options))) return kExitFailure;

    kivo::cli::StreamedOutBox out_box(out, neu::StopFlag);
    ProgressText progress_panel;
    const std::uint32_t start = kivo::core::MonotonicMilliseconds();
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    kivo::cli::LetInterruptsCancelTheRun();
    // Whatever goes to standard error goes after the sentences before it, where both go to one
    // terminal. An output that can take nothing more ends the run.
    const auto flush_output = [&out] {
        if (!out.Flush()) neu::StopFlag.Request(kivo::core::StopRequest::kOutputFailed);
    };
    // While the input keeps it waiting, the sentences so far go out. An input that fails is
    // reported, after the sentences that the text before it made, and the run goes on with the
    // next one.
    kivo::cli::InputText input(options.input_paths, neu::StopFlag, flush_output,
                               [&](const kivo::core::IoFailure& failure) {
                                   flush_output();
                                   kivo::cli::PrintFailure(failure);
                               });
    kivo::core::TranslateResult result =
        neu::TranslateText(input.Supply(), out_box, progress_panel, options.level);
    input.ReportFailures();
    flush_output();
    if (out.Failed()) return kExitFailure;  // reported by the caller
    // An interrupt while the run waited for input cancels it, even where the text read so far
    // has run out.
    if (input.Stopped() && neu::StopFlag.Requested() == kivo::core::StopRequest::kCancel)
        result = kivo::core::TranslateResult::kCancelled;
    std::string notes = NoticeLine(result);
    const std::int32_t elapsed =
        kivo::core::ElapsedMilliseconds(start, kivo::core::MonotonicMilliseconds());
    if (options.stats)
        notes += ForTerminal(progress_panel.Text()) + "\n" +
                 ForTerminal(kivo::core::TimingLine(elapsed)) + "\n";
    if (!notes.empty() && !WriteToStandardError(notes)) return kExitFailure;
    return ExitStatusFor(result, input.Failed());
}

int DumpDictionary(const kivo::cli::Options& options, kivo::cli::OutputFile& out) {
    if (!LoadDictionaryReportingErrors(DictionaryPath(options))) return kExitFailure;
    kivo::cli::DumpTableAsJson(neu::DicTable, out);
    return kExitSuccess;
}

int CheckDictionary(const kivo::cli::Options& options, kivo::cli::OutputFile& out) {
    const std::string path = DictionaryPath(options);
    std::string bytes;
    if (!LoadDictionaryReportingErrors(path, &bytes)) return kExitFailure;
    // The check looks for where UTF-8 stopped only in a dictionary that was read as CP932.
    if (neu::DefaultDictionary().FileEncoding() != kivo::core::TextEncoding::kCp932)
        std::string().swap(bytes);
    bool warned = false;
    kivo::cli::CheckDictionary(neu::DefaultDictionary(), bytes,
                               [&](const kivo::cli::DictionaryWarning& warning) {
                                   out.Write(kivo::cli::FormatWarning(path, warning));
                                   warned = true;
                               });
    return warned ? kExitWarnings : kExitSuccess;
}

int Run(int argc, char** argv) {
    const std::optional<kivo::cli::Options> options = kivo::cli::ParseOptions(argc, argv);
    if (!options) {
        WriteToStandardError("Try 'kivo-translate --help' for more information.\n");
        return kExitFailure;
    }
    kivo::cli::OutputFile out(STDOUT_FILENO);
    int status = kExitSuccess;
    switch (options->action) {
        case kivo::cli::Action::kHelp:
            out.Write(kivo::cli::kUsage);
            break;
        case kivo::cli::Action::kVersion:
            out.Write("kivo-translate " KIVO_VERSION "\n");
            break;
        case kivo::cli::Action::kDumpDictionary:
            status = DumpDictionary(*options, out);
            break;
        case kivo::cli::Action::kCheckDictionary:
            status = CheckDictionary(*options, out);
            break;
        case kivo::cli::Action::kTranslate:
            status = Translate(*options, out);
            break;
    }
    if (!out.Flush()) {
        kivo::cli::PrintFailure(out.Failure());
        return kExitFailure;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // getopt_long's messages begin with argv[0]; they name the program, not the path it ran from.
    static char program_name[] = "kivo-translate";
    if (argc > 0) argv[0] = program_name;
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        kivo::cli::PrintError("out of memory");
        return kExitFailure;
    }
}
