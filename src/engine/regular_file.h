// Opening a named file for reading without ever blocking on it.
#pragma once

#include <string>

namespace kivo::core {

enum class MissingFile {
    kCreateEmpty,  // the window's load: a missing dictionary is created empty (and the load fails)
    kLeaveAbsent,  // never create or change a file
};

// A file opened read-only, kept only when it is a regular file: a folder, a device or a named
// pipe is refused at once, so a misnamed path never blocks the program. Closed when it goes.
class RegularFile {
  public:
    static RegularFile OpenForReading(const std::string& path,
                                      MissingFile missing = MissingFile::kLeaveAbsent);
    RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), error_(other.error_) {
        other.fd_ = -1;
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    RegularFile& operator=(RegularFile&&) = delete;
    ~RegularFile();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Why the file is not open: the system's text for the failed open, or "not a regular file".
    std::string FailureReason() const;

  private:
    explicit RegularFile(int fd, int error) : fd_(fd), error_(error) {}
    int fd_;
    int error_;  // errno of the failed open; 0 when the file opened but was not regular
};

// Reads from the descriptor to its end, appending to `bytes`; false, with errno set, on a read
// error.
bool AppendAllBytes(int fd, std::string& bytes);

}  // namespace kivo::core
