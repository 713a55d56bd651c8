// The English input of kivo-translate: files read in order as one text, the way cat joins them,
// a piece at a time as the run gets to it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io_failure.h"
#include "engine/run_control.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace kivo::cli {

// Reads the files in `paths` ("-" is standard input) one after another, each opened only in its
// turn, as cat does: a named pipe is opened when its turn comes and any number of files can be
// given. A file that cannot be opened, or whose read fails, is passed over from there: the text is
// what the readable inputs make together. Standard input is read once; a second "-" is empty. Each
// is decoded on its own as its first bytes decide (kivo::core::kRecognitionWindow), with every line
// end made CR LF, as the window's input box holds its lines. Only a piece is held at a time, so an
// input of any length, from a file or a pipe, takes the same memory.
class InputText {
  public:
    // `before_waiting` runs before a read that would wait for the input, so that what was
    // made of the input so far can go out meanwhile. `report` is given each input that failed
    // once the text before it has been used as far as it can be: when the bytes of a later input
    // come, before a wait, or at ReportFailures. A stop requested of `run` ends the reading.
    InputText(std::vector<std::string> paths, const kivo::core::RunControl& run,
              std::function<void()> before_waiting,
              std::function<void(const kivo::core::IoFailure&)> report);
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText();

    // Appends what the next piece of the input decodes to; false once the input has ended or a
    // stop was requested.
    bool AppendNextPiece(std::u16string& text);
    kivo::core::TextSupply Supply() {
        return [this](std::u16string& text) { return AppendNextPiece(text); };
    }

    // Reports the failures not reported yet: at the end of the run.
    void ReportFailures();
    // An input could not be opened or read to its end.
    bool Failed() const { return failed_; }
    // A stop request ended the reading before the input ended.
    bool Stopped() const { return stopped_; }

  private:
    static constexpr std::size_t kPieceBytes = std::size_t{32} * 1024;

    bool OpenNext();
    bool WaitForBytes();
    void EndInput(std::u16string& text);
    void CloseInput();
    void Fail(const std::string& path, int error);

    const std::vector<std::string> paths_;
    const kivo::core::RunControl& run_;
    const std::function<void()> before_waiting_;
    const std::function<void(const kivo::core::IoFailure&)> report_;
    std::size_t next_path_ = 0;
    int fd_ = -1;            // of the input being read
    bool may_wait_ = false;  // reading it may wait: it is not a regular file
    bool standard_input_taken_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    bool failed_ = false;
    std::vector<kivo::core::IoFailure> unreported_;
    std::unique_ptr<char[]> piece_;
    kivo::core::TextDecoder decoder_{kivo::core::LoneLineEnds::kAsCrLf};
};

}  // namespace kivo::cli
