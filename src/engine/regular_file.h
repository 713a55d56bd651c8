// Opening a named file for reading without ever blocking on it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/io_failure.h"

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
    RegularFile(RegularFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)),
          failure_(std::move(other.failure_)),
          path_(std::move(other.path_)) {}
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    RegularFile& operator=(RegularFile&&) = delete;
    ~RegularFile();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Why the file is not open: the failed open, or "not a regular file".
    const std::optional<IoFailure>& Failure() const { return failure_; }

    // Reads from the file's offset to its end, appending to `bytes`.
    std::optional<IoFailure> ReadAll(std::string& bytes) const;

  private:
    RegularFile(int fd, std::optional<IoFailure> failure) : fd_(fd), failure_(std::move(failure)) {}
    int fd_;
    std::optional<IoFailure> failure_;
    std::string path_;
};

}  // namespace kivo::core
