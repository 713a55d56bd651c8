#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kivo::core {

RegularFile RegularFile::OpenForReading(const std::string& path, MissingFile missing) {
    const auto failed = [&path](int error, std::string_view cause = {}) {
        return RegularFile(-1, IoFailure{"read", path, error, cause});
    };
    // The system would take the name as cut at a NUL byte, which names some other file.
    if (path.find('\0') != std::string::npos) return failed(ENOENT);
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags);
    const int error = fd < 0 ? errno : 0;
    // Only a new plain file is created: O_EXCL with O_NOFOLLOW refuses a dangling link, which
    // would otherwise create a file wherever the link points.
    if (fd < 0 && error == ENOENT && missing == MissingFile::kCreateEmpty) {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) return failed(errno);
    }
    if (fd < 0) return failed(error);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed(0, "not a regular file");
    }
    RegularFile file(fd, std::nullopt);
    file.path_ = path;
    return file;
}

namespace {

// The bytes left to read from the descriptor's offset when it is a regular file that says how
// long it is, else 0 (a pipe, a terminal, a file that claims to be empty).
std::size_t KnownRemainingBytes(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return 0;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // A 100-byte file at offset 30 gives 70; at or past the end, or when the offset cannot be had,
    // the result is 0.
    return at < 0 || at >= status.st_size ? 0 : static_cast<std::size_t>(status.st_size - at);
}

// Reads up to `size` bytes, fewer only at the end of the file; returns how many, or -1 with
// errno set. A few megabytes at a time: a signal waits for the read under way to end, and one
// read of a whole large file into fresh memory takes long.
long ReadUpTo(int fd, char* into, std::size_t size) {
    constexpr std::size_t kLargestRead = std::size_t{4} << 20;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, into + got, std::min(size - got, kLargestRead));
        if (read == 0) break;
        if (read < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += static_cast<std::size_t>(read);
    }
    return static_cast<long>(got);
}

}  // namespace

std::optional<IoFailure> RegularFile::ReadAll(std::string& bytes) const {
    // Read straight into the string's capacity: a file that states its size fits at the first
    // go, with one byte more to see its end; one that grows meanwhile doubles the capacity.
    constexpr std::size_t kLeastRoom = std::size_t{64} * 1024;
    std::size_t room = std::max(KnownRemainingBytes(fd_) + 1, kLeastRoom);
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + room);
        const long got = ReadUpTo(fd_, bytes.data() + start, room);
        const int error = got < 0 ? errno : 0;
        bytes.resize(start + static_cast<std::size_t>(std::max(got, 0L)));
        if (got < 0) return IoFailure{"read", path_, error, {}};
        if (static_cast<std::size_t>(got) < room) return std::nullopt;
        room = bytes.size();
    }
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kivo::core
