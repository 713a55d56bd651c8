#include "cli/input_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "cli/huge_pages.h"
#include "engine/regular_file.h"
#include "engine/text_encoding.h"

namespace kivo_cli {

namespace {

// One input, open for reading; standard input is borrowed, not closed.
class InputFile {
  public:
    InputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    InputFile(InputFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
        other.fd_ = -1;
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile() {
        if (fd_ > STDIN_FILENO) ::close(fd_);
    }
    const std::string& Path() const { return path_; }
    int Descriptor() const { return fd_; }
    // The bytes left to read when this is a regular file that says how long it is, else 0.
    std::size_t KnownRemainingBytes() const {
        struct stat status {};
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return 0;
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        return at < 0 || at >= status.st_size ? 0 : static_cast<std::size_t>(status.st_size - at);
    }

  private:
    std::string path_;
    int fd_;
};

// Reads up to `size` bytes into `into`; returns how many, or -1 with errno set.
ssize_t ReadUpTo(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, into + got, size - got);
        if (read == 0) break;
        if (read < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

// CR and LF never occur inside a multi-byte character of UTF-8 or CP932, so line ends can be
// counted on the bytes and found again in the decoded text.
std::size_t CountLoneLineEnds(std::string_view bytes) {
    // Counted by searching for the two characters, which is fast on text with long lines.
    std::size_t lone_ends = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') ++lone_ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++lone_ends;
    return lone_ends;
}

// Makes every lone CR or LF among the first `decoded` units of `text` a CR LF, in place, working
// from the back: `text` ends up `decoded + lone_ends` long.
void ExpandLoneLineEnds(std::u16string& text, std::size_t decoded, std::size_t lone_ends) {
    text.resize(decoded + lone_ends);
    char16_t* const units = text.data();
    const auto is_line_end = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    std::size_t write = text.size();
    for (std::size_t read = decoded; read < write;) {  // equal: the rest stays where it is
        std::size_t line_start = read;
        while (line_start > 0 && !is_line_end(units[line_start - 1])) --line_start;
        write -= read - line_start;
        std::memmove(units + write, units + line_start, (read - line_start) * sizeof(char16_t));
        read = line_start;
        if (read == 0) break;
        // The line end before the line just moved: CR LF stays, a lone CR or LF becomes one.
        if (units[--read] == u'\n' && read > 0 && units[read - 1] == u'\r') --read;
        units[--write] = u'\n';
        units[--write] = u'\r';
    }
}

// Decodes `bytes` into `text` with every line end made CR LF.
void DecodeWithCrLfLineEnds(std::string_view bytes, std::u16string& text) {
    const std::size_t lone_ends = CountLoneLineEnds(bytes);
    text.reserve(bytes.size() + lone_ends);
    text.resize(bytes.size());
    ExpandLoneLineEnds(text, neu::DecodeUtf8OrCp932Into(bytes, text.data()), lone_ends);
}

// Regular files say how long they are: their bytes are read into the back half of the text's
// own buffer and decoded into its front, so that the input is never held twice. A file that
// grew meanwhile has the rest of its bytes, and every later file, read the ordinary way.
std::optional<ReadFailure> ReadIntoTextBuffer(const std::vector<InputFile>& files,
                                              std::size_t expected, std::u16string& text) {
    // Room for some lone line ends to become CR LF without moving the text; a text with more of
    // them moves once.
    text.reserve(expected + expected / 8 + 16);
    AskForHugePages(text.data(), text.capacity() * sizeof(char16_t));
    text.resize(expected);
    char* const raw = reinterpret_cast<char*>(text.data()) + expected;
    std::size_t got = 0;
    std::string overflow;  // bytes beyond the sizes the files gave
    for (const InputFile& file : files) {
        if (overflow.empty()) {
            const ssize_t read = ReadUpTo(file.Descriptor(), raw + got, expected - got);
            if (read < 0) return ReadFailure{file.Path(), errno};
            got += static_cast<std::size_t>(read);
            if (got < expected) continue;
        }
        if (!neu::AppendAllBytes(file.Descriptor(), overflow))
            return ReadFailure{file.Path(), errno};
    }
    if (!overflow.empty()) {
        std::string bytes(raw, got);
        bytes += overflow;
        DecodeWithCrLfLineEnds(bytes, text);
        return std::nullopt;
    }
    const std::string_view bytes(raw, got);
    const std::size_t lone_ends = CountLoneLineEnds(bytes);
    const std::size_t decoded = neu::DecodeUtf8OrCp932Into(bytes, text.data());
    ExpandLoneLineEnds(text, decoded, lone_ends);
    return std::nullopt;
}

}  // namespace

std::optional<ReadFailure> ReadInputText(const std::vector<std::string>& paths,
                                         std::u16string& text) {
    std::vector<InputFile> files;
    files.reserve(paths.size());
    std::size_t expected = 0;
    bool all_sizes_known = true;
    for (const std::string& path : paths) {
        const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ReadFailure{path, errno};
        files.emplace_back(path, fd);
        const std::size_t known = files.back().KnownRemainingBytes();
        all_sizes_known = all_sizes_known && known > 0;
        expected += known;
    }
    if (all_sizes_known && expected > 0) return ReadIntoTextBuffer(files, expected, text);

    std::string bytes;
    for (const InputFile& file : files)
        if (!neu::AppendAllBytes(file.Descriptor(), bytes)) return ReadFailure{file.Path(), errno};
    DecodeWithCrLfLineEnds(bytes, text);
    return std::nullopt;
}

}  // namespace kivo_cli
