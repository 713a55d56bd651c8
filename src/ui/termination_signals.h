// The signals that end a program from outside (SIGTERM when the session ends or the system shuts
// down, SIGINT from a terminal's Ctrl+C, SIGHUP when the terminal goes), turned into a call on
// the event loop, so that the window closes as its close box closes it and saves the level.
#pragma once

#include <QObject>
#include <functional>

namespace kivo::ui {

class TerminationSignals : public QObject {
  public:
    // `on_signal` runs on the event loop after the first of the signals. Each signal is caught
    // once: a second one ends the program at once, as if nothing were caught, so a program stuck
    // before its event loop runs again can still be stopped. A signal ignored when this is made
    // (as SIGHUP under nohup) stays ignored.
    explicit TerminationSignals(std::function<void()> on_signal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    void Drain();

    std::function<void()> on_signal_;
    int pipe_[2] = {-1, -1};  // the handler writes into [1]; the event loop reads [0]
};

}  // namespace kivo::ui
