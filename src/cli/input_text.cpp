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

// A regular file's size is known in advance, so its bytes need not be moved while they grow.
void ReserveForFile(int fd, std::string& bytes) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        bytes.reserve(bytes.size() + static_cast<std::size_t>(status.st_size));
}

// Appends the file's bytes; on failure returns the errno.
int AppendFile(const std::string& path, std::string& bytes) {
    const bool standard_input = path == "-";
    const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ReserveForFile(fd, bytes);
    const int error = neu::AppendAllBytes(fd, bytes) ? 0 : errno;
    if (!standard_input) ::close(fd);
    return error;
}

// Works on the bytes: CR and LF never occur inside a multi-byte character in UTF-8 or in CP932.
// Returns nothing when every line already ends with CR LF.
std::optional<std::string> WithCrLfLineEnds(std::string_view bytes) {
    // Counted by searching for the two characters, which is fast on text with long lines.
    std::size_t lone_ends = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1))
        if (at == 0 || bytes[at - 1] != '\r') ++lone_ends;
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1))
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n') ++lone_ends;
    if (lone_ends == 0) return std::nullopt;
    std::string out(bytes.size() + lone_ends, '\0');
    char* write = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            *write++ = '\r';
            *write++ = '\n';
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            *write++ = c;
        }
    }
    return out;
}

}  // namespace

std::optional<ReadFailure> ReadInputText(const std::vector<std::string>& paths,
                                         std::u16string& text) {
    std::string bytes;
    for (const std::string& path : paths)
        if (const int error = AppendFile(path, bytes); error != 0) return ReadFailure{path, error};
    std::optional<std::string> normalized = WithCrLfLineEnds(bytes);
    if (normalized) bytes = std::move(*normalized);
    text = neu::DecodeUtf8OrCp932(bytes);
    return std::nullopt;
}

}  // namespace kivo_cli
