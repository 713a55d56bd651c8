#include "engine/dropped_text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/regular_file.h"
#include "engine/text_encoding.h"

namespace kivo::core {

namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} * 1024;
constexpr std::u16string_view kLineSeparator = u"\r\n";

enum class LineStatus { kLine, kCutLine, kEnd, kError };

// The lines of a file, one at a time, through a fixed buffer.
class LineReader {
  public:
    explicit LineReader(int fd) : fd_(fd), buffer_(kReadChunkBytes) {}

    // errno of the read that failed, after Next gave kError.
    int Error() const { return error_; }
    bool Failed() const { return error_ != 0; }

    // kCutLine: the line was longer than kDroppedLineByteLimit; the rest of it is left unread.
    LineStatus Next(std::string& line) {
        line.clear();
        if (!Available()) return Failed() ? LineStatus::kError : LineStatus::kEnd;
        while (Available()) {
            const char* from = buffer_.data() + begin_;
            const char* to = buffer_.data() + end_;
            const char* line_end = std::find_if(from, to, IsLineEndByte);
            const auto length = static_cast<std::size_t>(line_end - from);
            const std::size_t room = kDroppedLineByteLimit - line.size();
            if (length > room) {
                line.append(from, room);
                begin_ += room;
                return LineStatus::kCutLine;
            }
            line.append(from, line_end);
            begin_ = static_cast<std::size_t>(line_end - buffer_.data());
            if (line_end != to) {
                SkipLineEnd();
                return LineStatus::kLine;
            }
        }
        return Failed() ? LineStatus::kError : LineStatus::kLine;
    }

    // Consumes the line ends from here up to the next byte of text: a run of empty lines. True
    // when there was at least one.
    bool SkipEmptyLines() {
        bool skipped = false;
        while (Available()) {
            const char* from = buffer_.data() + begin_;
            const char* to = buffer_.data() + end_;
            const char* text = std::find_if_not(from, to, IsLineEndByte);
            skipped = skipped || text != from;
            begin_ = static_cast<std::size_t>(text - buffer_.data());
            if (text != to) break;
        }
        return skipped;
    }

  private:
    static bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

    void SkipLineEnd() {
        const bool carriage_return = buffer_[begin_++] == '\r';
        if (carriage_return && Available() && buffer_[begin_] == '\n') ++begin_;
    }

    // True when at least one unread byte is in the buffer, refilling it when needed.
    bool Available() {
        if (begin_ < end_) return true;
        if (Failed() || at_end_) return false;
        ssize_t count;
        do {
            count = ::read(fd_, buffer_.data(), buffer_.size());
        } while (count < 0 && errno == EINTR);
        begin_ = 0;
        end_ = count > 0 ? static_cast<std::size_t>(count) : 0;
        if (count < 0) error_ = errno;
        at_end_ = count == 0;
        return end_ > 0;
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int error_ = 0;  // errno of the read that failed; 0 while none has
    bool at_end_ = false;
};

// The collected text of one reading of the file, grown line by line as the drop reads it.
class CollectedText {
  public:
    bool PastCutOff() const { return text_.size() > kDroppedTextCutOff; }
    bool Empty() const { return text_.empty(); }

    void AddLine(std::u16string line) {
        if (!text_.empty()) text_.append(kLineSeparator);
        text_.append(CutToLineLimit(std::move(line)));
    }

    std::u16string Take() { return std::move(text_); }

  private:
    static std::u16string CutToLineLimit(std::u16string line) {
        line.resize(WholeCharactersLength(line, kDroppedLineLimit));
        return line;
    }

    std::u16string text_;
};

// A line cut by the byte limit may end inside a UTF-8 sequence; drop that partial sequence.
std::string_view WithoutPartialSequence(std::string_view bytes) {
    std::size_t at = bytes.size();
    std::size_t continuation = 0;
    while (continuation < 3 && at > 0 && (static_cast<unsigned char>(bytes[at - 1]) & 0xC0) == 0x80)
        --at, ++continuation;
    if (at == 0) return bytes;
    const auto lead = static_cast<unsigned char>(bytes[at - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > continuation + 1 ? bytes.substr(0, at - 1) : bytes;
}

std::optional<std::u16string> DecodeUtf8Line(std::string_view bytes, bool first_line, bool cut) {
    if (first_line && bytes.starts_with(kUtf8ByteOrderMark))
        bytes.remove_prefix(kUtf8ByteOrderMark.size());
    if (cut) bytes = WithoutPartialSequence(bytes);
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return DecodeUtf8(bytes);
}

// The file's lines collected under both encodings at once, since the lines read decide the
// encoding and the encoding decides how many lines are read (see RecogniseEncoding). UTF-8 counts
// as long as every line so far is valid UTF-8; from the first line that is not, the CP932 reading
// counts, and it alone goes on.
class TwoReadings {
  public:
    // The reading that counts has passed the cut-off.
    bool Done() const { return utf8_valid_ ? utf8_.PastCutOff() : cp932_.PastCutOff(); }

    // True while every reading still collecting is empty: empty lines then add nothing.
    bool EmptyLinesVanish() const {
        return (!utf8_valid_ || utf8_.Empty()) && (cp932_.PastCutOff() || cp932_.Empty());
    }

    void AddLine(std::string_view bytes, bool first_line, bool cut) {
        if (!cp932_.PastCutOff()) cp932_.AddLine(DecodeCp932(bytes));
        if (!utf8_valid_) return;
        if (std::optional<std::u16string> line = DecodeUtf8Line(bytes, first_line, cut))
            utf8_.AddLine(std::move(*line));
        else
            utf8_valid_ = false;
    }

    std::u16string Take() { return utf8_valid_ ? utf8_.Take() : cp932_.Take(); }

  private:
    CollectedText utf8_;
    CollectedText cp932_;
    bool utf8_valid_ = true;
};

void ReadLines(const std::string& path, LineReader& reader, DroppedText& result) {
    TwoReadings readings;
    std::string bytes;
    while (!readings.Done()) {
        // Leading empty lines vanish; a file of nothing but line ends is passed over in bulk.
        if (readings.EmptyLinesVanish() && reader.SkipEmptyLines()) result.any_line_read = true;
        const LineStatus status = reader.Next(bytes);
        if (status == LineStatus::kEnd) break;
        if (status == LineStatus::kError) {
            result.failure = IoFailure{"read", path, reader.Error(), {}};
            return;
        }
        readings.AddLine(bytes, !result.any_line_read, status == LineStatus::kCutLine);
        result.any_line_read = true;
    }
    result.text = readings.Take();
}

}  // namespace

DroppedText ReadDroppedTextFile(const std::string& path) {
    DroppedText result;
    try {
        const RegularFile file = RegularFile::OpenForReading(path);
        if (!file.IsOpen()) {
            result.failure = file.Failure();
            return result;
        }
        LineReader reader(file.Descriptor());
        ReadLines(path, reader, result);
    } catch (const std::bad_alloc&) {
        // The drop passes over this file.
        result.failure = IoFailure{"read", path, ENOMEM, "out of memory"};
    } catch (const std::runtime_error&) {
        result.failure = IoFailure{"read", path, 0, "the CP932 converter is not available"};
    }
    return result;
}

}  // namespace kivo::core
