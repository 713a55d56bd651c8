#include "cli/input_text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>
#include <utility>

namespace kivo::cli {

InputText::InputText(std::vector<std::string> paths, const kivo::core::RunControl& run,
                     std::function<void()> before_waiting,
                     std::function<void(const kivo::core::IoFailure&)> report)
    : paths_(std::move(paths)),
      run_(run),
      before_waiting_(std::move(before_waiting)),
      report_(std::move(report)),
      piece_(std::make_unique_for_overwrite<char[]>(kPieceBytes)) {}

InputText::~InputText() { CloseInput(); }

bool InputText::AppendNextPiece(std::u16string& text) {
    if (ended_ || stopped_) return false;
    if (fd_ < 0 && !OpenNext()) {
        EndInput(text);  // as an empty file
        return true;
    }
    if (may_wait_ && !WaitForBytes()) {
        stopped_ = true;
        return false;
    }
    const ssize_t got = ::read(fd_, piece_.get(), kPieceBytes);
    if (got > 0) {
        ReportFailures();  // the text before them is used as far as it can be
        decoder_.Decode(std::string_view(piece_.get(), static_cast<std::size_t>(got)), text);
        return true;
    }
    // An interrupted read gives nothing; the next call sees whether a stop was requested.
    if (got < 0 && errno == EINTR) return true;
    // The text read before a failed read is kept, as at the end of the input.
    if (got < 0) Fail(paths_[next_path_ - 1], errno);
    EndInput(text);
    return true;
}

// False for an input that gives nothing: one that cannot be opened (reported), or standard input
// once more after it was read.
bool InputText::OpenNext() {
    const std::string& path = paths_[next_path_++];
    if (path == "-") {
        if (std::exchange(standard_input_taken_, true)) return false;
        fd_ = STDIN_FILENO;
    } else {
        // Without O_NONBLOCK, opening a named pipe would wait for a writer where an interrupt
        // that came just before could not end the wait. Opened at once, the pipe is waited on
        // like any input that may wait: its first bytes, or the end once a writer has gone.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            Fail(path, errno);
            return false;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    // A regular file never keeps a read waiting.
    struct stat status {};
    may_wait_ = ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode);
    return true;
}

// Closes the input being read, if any, and goes on with the next; after the last the text ends.
void InputText::EndInput(std::u16string& text) {
    CloseInput();
    ended_ = next_path_ == paths_.size();
    if (ended_)
        decoder_.Finish(text);
    else
        decoder_.EndInput(text);
}

// Standard input is borrowed, not closed, even where a file was opened as descriptor 0 because
// the program started without one: "-" then finds it closed.
void InputText::CloseInput() {
    if (fd_ >= 0 && paths_[next_path_ - 1] != "-") ::close(fd_);
    fd_ = -1;
}

void InputText::Fail(const std::string& path, int error) {
    failed_ = true;
    unreported_.push_back(kivo::core::IoFailure{"read", path, error, {}});
}

void InputText::ReportFailures() {
    for (const kivo::core::IoFailure& failure : unreported_) report_(failure);
    unreported_.clear();
}

// Interrupts are held back from the test of the stop request until the wait lets them in again,
// so that one that comes in between still ends the wait.
bool InputText::WaitForBytes() {
    pollfd input{fd_, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) return true;  // bytes, the end or an error: the read tells
    ReportFailures();
    before_waiting_();
    sigset_t interrupt;
    sigset_t unblocked;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &unblocked);
    bool stop = false;
    for (;;) {
        stop = run_.Requested() != kivo::core::StopRequest::kNone;
        if (stop || ::ppoll(&input, 1, nullptr, &unblocked) >= 0 || errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    return !stop;
}

}  // namespace kivo::cli
