#include "cli/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "engine/text_encoding.h"

namespace kivo::cli {

void OutputFile::Write(std::string_view bytes) {
    if (Failed()) return;
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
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

std::u16string StreamedOutBox::Text() const {
    if (!empty_) throw std::logic_error("the streamed output cannot be read back");
    return {};
}

void StreamedOutBox::SetText(std::u16string_view text) {
    if (!empty_) throw std::logic_error("the streamed output cannot be replaced");
    Append(text);
}

void StreamedOutBox::Append(std::u16string_view tail) {
    if (tail.empty()) return;
    empty_ = false;
    if (holding_cr_) {
        holding_cr_ = false;
        if (tail.front() == u'\n') {
            out_.Write("\n");
            tail.remove_prefix(1);
        } else {
            out_.Write("\r");
        }
    }
    if (!tail.empty() && tail.back() == u'\r') {
        holding_cr_ = true;
        tail.remove_suffix(1);
    }
    const std::size_t length =
        kivo::core::EncodeUtf8Into(tail, utf8_, kivo::core::LineEnds::kCrLfAsLf);
    out_.Write(std::string_view(utf8_.data(), length));
    if (out_.Failed()) run_.Request(kivo::core::StopRequest::kClosing);
}

void StreamedOutBox::Finish() {
    if (holding_cr_) out_.Write("\r");
    holding_cr_ = false;
}

}  // namespace kivo::cli
