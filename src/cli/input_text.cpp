#include "cli/input_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "cli/huge_pages.h"
#include "engine/line_ends.h"
#include "engine/regular_file.h"
#include "engine/text_encoding.h"

namespace kivo_cli {

namespace {

// One input, open for reading; standard input is borrowed, not closed.
class InputFile {
  public:
    explicit InputFile(const std::string& path)
        : fd_(path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() {
        if (fd_ > STDIN_FILENO) ::close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

  private:
    const int fd_;
};

// How many bytes `path` says it holds, asked without opening it, or 0 when it cannot say (a
// pipe, a terminal, a missing file). Standard input counts from where it stands.
std::size_t StatedBytes(const std::string& path) {
    if (path == "-") return neu::KnownRemainingBytes(STDIN_FILENO);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return 0;
    return static_cast<std::size_t>(status.st_size);
}

// Opens the files one at a time, in order, and hands each to `read` (which returns false with
// errno set on a read error): a file is opened only once the ones before it are read and closed,
// as cat does, so a named pipe is opened when its turn comes and any number of files can be
// given.
template <typename Read>
std::optional<ReadFailure> ReadEachInTurn(const std::vector<std::string>& paths, Read read) {
    for (const std::string& path : paths) {
        const InputFile file(path);
        if (!file.IsOpen() || !read(file.Descriptor())) return ReadFailure{path, errno};
    }
    return std::nullopt;
}

// Files that say how long they are: their bytes are read into the back of the text's own buffer
// and decoded into its front, so that the input is never held twice. A file that grew since it
// was asked has the rest of its bytes, and every later file, read the ordinary way.
std::optional<ReadFailure> ReadIntoTextBuffer(const std::vector<std::string>& paths,
                                              std::size_t expected, std::u16string& text) {
    // Room for some lone line ends to become CR LF while decoding; a text with more of them
    // moves once.
    const std::size_t room = expected + expected / 8 + 16;
    text.reserve(room);
    AskForHugePages(text.data(), room * sizeof(char16_t));  // before the pages are first touched
    text.resize(room);
    const std::size_t buffer_bytes = text.size() * sizeof(char16_t);
    char* const raw = reinterpret_cast<char*>(text.data()) + (buffer_bytes - expected);
    std::size_t got = 0;
    std::string overflow;  // bytes beyond the sizes the files gave
    if (auto failure = ReadEachInTurn(paths, [&](int fd) {
            if (overflow.empty()) {
                const long read = neu::ReadUpTo(fd, raw + got, expected - got);
                if (read < 0) return false;
                got += static_cast<std::size_t>(read);
                if (got < expected) return true;
            }
            return neu::AppendAllBytes(fd, overflow);
        }))
        return failure;
    if (!overflow.empty()) {
        std::string bytes(raw, got);
        bytes += overflow;
        text = neu::DecodeWithLoneLineEndsAsCrLf(bytes, neu::CountLoneLineEnds(bytes));
        return std::nullopt;
    }
    const std::string_view bytes(raw, got);
    const std::size_t lone_ends = neu::CountLoneLineEnds(bytes);
    // Decoding in place needs the bytes to lie that far behind the units it writes.
    const std::size_t raw_offset = buffer_bytes - expected;
    if (raw_offset >= got + 2 * lone_ends) {
        text.resize(neu::DecodeUtf8OrCp932WithCrLfInto(bytes, lone_ends, text.data()));
        return std::nullopt;
    }
    const std::size_t decoded = neu::DecodeUtf8OrCp932Into(bytes, text.data());
    neu::ExpandLoneLineEnds(text, decoded, lone_ends);
    return std::nullopt;
}

}  // namespace

std::optional<ReadFailure> ReadInputText(const std::vector<std::string>& paths,
                                         std::u16string& text) {
    std::size_t expected = 0;
    bool all_sizes_known = true;
    for (const std::string& path : paths) {
        const std::size_t stated = StatedBytes(path);
        all_sizes_known = all_sizes_known && stated > 0;
        expected += stated;
    }
    if (all_sizes_known && expected > 0) return ReadIntoTextBuffer(paths, expected, text);

    std::string bytes;
    if (auto failure =
            ReadEachInTurn(paths, [&bytes](int fd) { return neu::AppendAllBytes(fd, bytes); }))
        return failure;
    text = neu::DecodeWithLoneLineEndsAsCrLf(bytes, neu::CountLoneLineEnds(bytes));
    return std::nullopt;
}

}  // namespace kivo_cli
