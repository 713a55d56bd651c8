#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace neu {

RegularFile RegularFile::OpenForReading(const std::string& path, MissingFile missing) {
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (missing == MissingFile::kCreateEmpty) flags |= O_CREAT;
    RegularFile file(::open(path.c_str(), flags, 0644));
    struct stat status {};
    if (file.IsOpen() && (::fstat(file.fd_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(file.fd_);
        file.fd_ = -1;
    }
    return file;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace neu
