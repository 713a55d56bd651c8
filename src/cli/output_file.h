// Buffered plain writes to a descriptor whose first failure is kept, so that a full disk or a
// closed output is reported instead of passing silently: kivo-translate's standard output, and
// the window's copies into the user's Kivo folder.
#pragma once

#include <string>
#include <string_view>

#include "engine/io_failure.h"
#include "engine/run_control.h"
#include "engine/text_sink.h"

namespace kivo::cli {

class OutputFile {
  public:
    explicit OutputFile(int fd) : fd_(fd) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered; once a write has failed, everything further is dropped.
    void Write(std::string_view bytes);
    // Writes what the buffer holds; false when any write has failed.
    bool Flush();
    bool Failed() const { return error_ != 0; }
    // The first failed write.
    kivo::core::IoFailure Failure() const { return {"write", {}, error_, {}}; }

  private:
    static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
    void WriteThrough(std::string_view bytes);

    int fd_;
    int error_ = 0;
    std::string buffer_;
};

// The output box of a command-line run, where the engine's sentences go: each goes out at once,
// in UTF-8 with LF line ends, followed by its line end, and nothing of it is kept, so memory does
// not grow with the output. The line end written with a sentence stands for the CR LF that the
// next sentence's separator begins with, so the bytes are those of the whole text with a line
// end after it. Once nothing more can be written it asks the run to end, quietly: the write
// error is reported by the caller.
class StreamedOutBox final : public kivo::core::OutputSink {
  public:
    StreamedOutBox(OutputFile& out, kivo::core::RunControl& run) : out_(out), run_(run) {}

    bool IsEmpty() const override { return empty_; }
    void Append(std::u16string_view tail) override;

  private:
    OutputFile& out_;
    kivo::core::RunControl& run_;
    bool empty_ = true;
    std::string utf8_;  // reused for every text
};

}  // namespace kivo::cli
