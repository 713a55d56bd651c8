// The English input of kivo-translate: files read in order as one text, the way cat joins them,
// a piece at a time as the run gets to it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io_failure.h"
#include "engine/run_control.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"

namespace kivo::cli {

// Reads the files in `paths` ("-" is standard input) one after another, each opened only in its
// turn, as cat does: a named pipe is opened when its turn comes and any number of files can be
// given. Each is decoded on its own as its first bytes decide (kivo::core::kRecognitionWindow),
// with every line end made CR LF, as the window's input box holds its lines. Only a piece is held
// at a time, so an input of any length, from a file or a pipe, takes the same memory.
class InputText {
  public:
    // `before_waiting` runs before a read that would wait for the input, so that what was
    // made of the input so far can go out meanwhile. A stop requested of `run` ends the reading.
    InputText(std::vector<std::string> paths, const kivo::core::RunControl& run,
              std::function<void()> before_waiting);
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;
    ~InputText();

    // Appends what the next piece of the input decodes to; false once the input has ended, a read
    // has failed or a stop was requested.
    bool AppendNextPiece(std::u16string& text);
    kivo::core::TextSupply Supply() {
        return [this](std::u16string& text) { return AppendNextPiece(text); };
    }

    // The open or read that ended the input early.
    const std::optional<kivo::core::IoFailure>& Failure() const { return failure_; }
    // A stop request ended the reading before the input ended.
    bool Stopped() const { return stopped_; }

  private:
    static constexpr std::size_t kPieceBytes = std::size_t{32} * 1024;

    bool OpenNext();
    bool WaitForBytes();
    void CloseInput();

    const std::vector<std::string> paths_;
    const kivo::core::RunControl& run_;
    const std::function<void()> before_waiting_;
    std::size_t next_path_ = 0;
    int fd_ = -1;            // of the input being read; standard input is borrowed, not closed
    bool may_wait_ = false;  // reading it may wait: it is not a regular file
    bool ended_ = false;
    bool stopped_ = false;
    std::optional<kivo::core::IoFailure> failure_;
    std::unique_ptr<char[]> piece_;
    kivo::core::TextDecoder decoder_{kivo::core::LoneLineEnds::kAsCrLf};
};

}  // namespace kivo::cli
