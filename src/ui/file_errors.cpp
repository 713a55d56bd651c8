/*
 * Opens the path again and words the first obstacle met: a failed open, a failed fstat, or the
 * kind of file.
 */
#include "ui/file_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivo::ui {

std::string WhyUnreadable(const std::string& path) {
    // Without blocking: a named pipe is refused, not waited on.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return std::strerror(errno);
    struct stat status {};
    // A regular file that opens now shows no cause, so it counts as EIO; 0 marks kinds without an
    // errno, such as a pipe.
    const int error = ::fstat(file, &status) != 0 ? errno
                      : S_ISDIR(status.st_mode)   ? EISDIR
                      : S_ISREG(status.st_mode)   ? EIO
                                                  : 0;
    ::close(file);
    return error != 0 ? std::strerror(error) : "not a regular file";
}

}  // namespace kivo::ui
