#include "cli/input_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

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

// Files that say how long they are: their bytes are read into one buffer of that size, which is
// not filled first. A file that grew since it was asked has the rest of its bytes, and every
// later file, read the ordinary way. `ends` gets where each input ends among the bytes.
std::optional<ReadFailure> ReadStatedBytes(const std::vector<std::string>& paths,
                                           std::size_t expected, HugePageBuffer& buffer,
                                           std::size_t& got, std::string& overflow,
                                           std::vector<std::size_t>& ends) {
    buffer = AllocateInHugePages(expected);
    got = 0;
    return ReadEachInTurn(paths, [&](int fd) {
        if (got < expected) {
            const long read = neu::ReadUpTo(fd, buffer.get() + got, expected - got);
            if (read < 0) return false;
            got += static_cast<std::size_t>(read);
        }
        if (got == expected && !neu::AppendAllBytes(fd, overflow)) return false;
        ends.push_back(got + overflow.size());
        return true;
    });
}

}  // namespace

std::vector<std::string_view> InputBytes::Inputs() const {
    const std::string_view bytes = View();
    std::vector<std::string_view> inputs;
    std::size_t start = 0;
    for (const std::size_t end : ends_) {
        inputs.push_back(bytes.substr(start, end - start));
        start = end;
    }
    return inputs;
}

std::optional<ReadFailure> ReadInputBytes(const std::vector<std::string>& paths,
                                          InputBytes& bytes) {
    std::size_t expected = 0;
    bool all_sizes_known = true;
    for (const std::string& path : paths) {
        const std::size_t stated = StatedBytes(path);
        all_sizes_known = all_sizes_known && stated > 0;
        expected += stated;
    }
    bytes = InputBytes();
    if (all_sizes_known && expected > 0) {
        std::size_t got = 0;
        std::string overflow;  // bytes beyond the sizes the files gave
        if (auto failure =
                ReadStatedBytes(paths, expected, bytes.stated_, got, overflow, bytes.ends_))
            return failure;
        if (overflow.empty()) {
            bytes.stated_size_ = got;
            return std::nullopt;
        }
        bytes.read_.reserve(got + overflow.size());
        bytes.read_.append(bytes.stated_.get(), got).append(overflow);
        bytes.stated_.reset();
    } else if (auto failure = ReadEachInTurn(paths, [&bytes](int fd) {
                   if (!neu::AppendAllBytes(fd, bytes.read_)) return false;
                   bytes.ends_.push_back(bytes.read_.size());
                   return true;
               })) {
        return failure;
    }
    return std::nullopt;
}

DecodedInput::DecodedInput(std::vector<std::string_view> inputs) : inputs_(std::move(inputs)) {
    if (!inputs_.empty()) text_ = neu::RecogniseEncoding(inputs_.front());
}

bool DecodedInput::AppendNextPiece(std::u16string& text) {
    while (at_ == text_.bytes.size()) {
        if (++input_ >= inputs_.size()) return false;
        const bool looked_at = input_ == lf_already_given_;
        text_ = looked_at ? next_text_ : neu::RecogniseEncoding(inputs_[input_]);
        at_ = looked_at ? 1 : 0;
    }
    const std::size_t end = neu::PieceEnd(text_.bytes, text_.encoding, at_, kPieceBytes);
    std::string_view piece = text_.bytes.substr(at_, end - at_);
    at_ = end;
    // A CR that ends one input and an LF that begins the next are one line end, as in the text
    // that the inputs make together.
    const bool cr_lf_across = end == text_.bytes.size() && piece.ends_with('\r') && LfBeginsNext();
    if (cr_lf_across) piece.remove_suffix(1);
    if (decoded_.size() < 2 * piece.size()) decoded_.resize(2 * piece.size());
    text.append(decoded_.data(),
                neu::DecodePieceWithCrLfInto(piece, text_.encoding, decoded_.data()));
    if (cr_lf_across) text += u"\r\n";
    return true;
}

bool DecodedInput::LfBeginsNext() {
    for (std::size_t next = input_ + 1; next < inputs_.size(); ++next) {
        if (inputs_[next].empty()) continue;
        next_text_ = neu::RecogniseEncoding(inputs_[next]);
        if (next_text_.bytes.empty()) continue;  // a byte-order mark alone
        if (!next_text_.bytes.starts_with('\n')) return false;
        lf_already_given_ = next;
        return true;
    }
    return false;
}

}  // namespace kivo_cli
