// kivo-translate's standard output: buffered plain writes whose first failure is kept, so that a
// full disk or a closed output is reported instead of passing silently.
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

// The output box of a command-line run: each appended text goes out at once, in UTF-8 with LF line
// ends, and nothing of it is kept, so memory does not grow with the output. The engine only ever
// tests it for emptiness and appends; its text cannot be read back or replaced once written.
// Once nothing more can be written it asks the run to end, quietly: the write error is reported
// by the caller.
class StreamedOutBox final : public kivo::core::TextSink {
  public:
    StreamedOutBox(OutputFile& out, kivo::core::RunControl& run) : out_(out), run_(run) {}

    // The empty text while nothing is written; throws std::logic_error afterwards.
    std::u16string Text() const override;
    // Writes `text` when nothing is written yet; throws std::logic_error afterwards.
    void SetText(std::u16string_view text) override;
    bool IsEmpty() const override { return empty_; }
    void Append(std::u16string_view tail) override;
    // Writes a CR that was held back in case the next text began with its LF.
    void Finish();

  private:
    OutputFile& out_;
    kivo::core::RunControl& run_;
    bool empty_ = true;
    bool holding_cr_ = false;
    std::string utf8_;  // reused for every text
};

}  // namespace kivo::cli
