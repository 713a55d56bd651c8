#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace neu {

RegularFile RegularFile::OpenForReading(const std::string& path, MissingFile missing) {
    // The system would take the name as cut at a NUL byte, which names some other file.
    if (path.find('\0') != std::string::npos) return RegularFile(-1, ENOENT);
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags);
    int error = fd < 0 ? errno : 0;
    // Only a new plain file is created: O_EXCL with O_NOFOLLOW refuses a dangling link, which
    // would otherwise create a file wherever the link points.
    if (fd < 0 && error == ENOENT && missing == MissingFile::kCreateEmpty) {
        fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) error = errno;
    }
    RegularFile file(fd, fd < 0 ? error : 0);
    struct stat status {};
    if (file.IsOpen() && (::fstat(file.fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(file.fd_);
        file.fd_ = -1;
    }
    return file;
}

std::string RegularFile::FailureReason() const {
    if (IsOpen()) return {};
    return error_ != 0 ? std::strerror(error_) : "not a regular file";
}

std::size_t KnownRemainingBytes(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return 0;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 || at >= status.st_size ? 0 : static_cast<std::size_t>(status.st_size - at);
}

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

bool AppendAllBytes(int fd, std::string& bytes) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace neu
