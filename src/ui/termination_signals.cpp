/*
 * Carries a signal from its handler to the event loop through a pipe. The handler writes a byte,
 * the notifier on the read end wakes the loop, and the callback runs there as ordinary code. The
 * descriptor and the earlier actions are shared by the whole file, so only one object may exist at
 * a time.
 */
#include "ui/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

namespace kivo::ui {

namespace {

constexpr std::array<int, 3> kCaught = {SIGTERM, SIGINT, SIGHUP};

// Where the handler tells the event loop; -1 while no TerminationSignals exists. A signal handler
// may only do little: it writes one byte, which a full pipe may drop, since one is enough.
volatile std::sig_atomic_t signal_pipe = -1;
std::array<struct sigaction, kCaught.size()> earlier_actions{};

void OnSignal(int /*signal*/) {
    // The write may change errno under the code that the signal interrupted.
    const int saved_errno = errno;
    const char byte = 1;
    if (signal_pipe >= 0) {
        const ssize_t written = ::write(signal_pipe, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal)
    : on_signal_(std::move(on_signal)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Set before the handlers go in, so that the first signal already finds the pipe.
    signal_pipe = pipe_[1];
    auto* const notifier = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    for (std::size_t i = 0; i < kCaught.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
        ::sigaction(kCaught[i], nullptr, &earlier_actions[i]);
        if (earlier_actions[i].sa_handler != SIG_IGN) ::sigaction(kCaught[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (signal_pipe < 0) return;
    // The earlier actions return before the pipe closes, so that no handler writes to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < kCaught.size(); ++i)
        ::sigaction(kCaught[i], &earlier_actions[i], nullptr);
    signal_pipe = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::Drain() {
    char bytes[16];
    // The pipe does not block, so the read fails once it is empty; bytes that gathered make one
    // call.
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    on_signal_();
}

}  // namespace kivo::ui
