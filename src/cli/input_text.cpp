#include "cli/input_text.h"

#include <fcntl.h>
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

  private:
    std::string path_;
    int fd_;
};

// Regular files say how long they are: their bytes are read into the back of the text's own
// buffer and decoded into its front, so that the input is never held twice. A file that grew
// meanwhile has the rest of its bytes, and every later file, read the ordinary way.
std::optional<ReadFailure> ReadIntoTextBuffer(const std::vector<InputFile>& files,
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
    for (const InputFile& file : files) {
        if (overflow.empty()) {
            const long read = neu::ReadUpTo(file.Descriptor(), raw + got, expected - got);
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
    std::vector<InputFile> files;
    files.reserve(paths.size());
    std::size_t expected = 0;
    bool all_sizes_known = true;
    for (const std::string& path : paths) {
        const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return ReadFailure{path, errno};
        files.emplace_back(path, fd);
        const std::size_t known = neu::KnownRemainingBytes(files.back().Descriptor());
        all_sizes_known = all_sizes_known && known > 0;
        expected += known;
    }
    if (all_sizes_known && expected > 0) return ReadIntoTextBuffer(files, expected, text);

    std::string bytes;
    for (const InputFile& file : files)
        if (!neu::AppendAllBytes(file.Descriptor(), bytes)) return ReadFailure{file.Path(), errno};
    text = neu::DecodeWithLoneLineEndsAsCrLf(bytes, neu::CountLoneLineEnds(bytes));
    return std::nullopt;
}

}  // namespace kivo_cli
