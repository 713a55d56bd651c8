/*
 * Gathers small pieces in a buffer that goes to the descriptor when the next piece would not fit
 * or at Flush, and keeps the first write error, which StreamedOutBox turns into a stop request for
 * the run.
 */
#include "cli/output_file.h"

#include <unistd.h>

#include <cerrno>

#include "engine/text_encoding.h"

namespace kivo::cli {

void OutputFile::Write(std::string_view bytes) {
    if (Failed()) return;
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        // What was buffered has just gone out, so the order holds; a piece of 65536 bytes or more
        // is written without being copied first.
        if (bytes.size() >= kBufferSize) return WriteThrough(bytes);
    }
    buffer_.append(bytes);
}

bool OutputFile::Flush() {
    WriteThrough(buffer_);
    buffer_.clear();
    return !Failed();
}

void OutputFile::WriteThrough(std::string_view bytes) {
    while (!bytes.empty() && !Failed()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (errno != EINTR)
            error_ = errno;
    }
}

void StreamedOutBox::Append(std::u16string_view tail) {
    if (tail.empty()) return;
    if (!empty_ && tail.starts_with(u"\r\n")) tail.remove_prefix(2);  // went out as a line end
    empty_ = false;
    const std::size_t length =
        kivo::core::EncodeUtf8Into(tail, utf8_, kivo::core::LineEnds::kCrLfAsLf);
    out_.Write(std::string_view(utf8_.data(), length));
    out_.Write("\n");
    if (out_.Failed()) run_.Request(kivo::core::StopRequest::kOutputFailed);
}

}  // namespace kivo::cli
