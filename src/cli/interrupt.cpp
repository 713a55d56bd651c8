#include "cli/interrupt.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/neu.h"
#include "engine/run_control.h"

namespace kivo::cli {

namespace {

// Set before the handler is installed and never changed afterwards.
std::string early_notice;
volatile std::sig_atomic_t run_started = 0;

// Only async-signal-safe calls here: a lock-free store, write and _exit.
extern "C" void OnInterrupt(int) {
    if (run_started) {
        neu::StopFlag.Request(kivo::core::StopRequest::kCancel);
        return;
    }
    const char* bytes = early_notice.data();
    std::size_t left = early_notice.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::_exit(kExitCancelled);
}

}  // namespace

void CatchInterrupts(std::string notice) {
    early_notice = std::move(notice);
    // A shell starts a background job of a script with interrupts ignored, so that Ctrl+C meant
    // for the foreground leaves it running; it stays so.
    struct sigaction inherited {};
    if (sigaction(SIGINT, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // without SA_RESTART
    sigaction(SIGINT, &action, nullptr);
}

void LetInterruptsCancelTheRun() { run_started = 1; }

}  // namespace kivo::cli
