// One translation run of the window: from the click on the start button, through the engine, to
// the closing message, the timing line and the unlocked window.
#pragma once

#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/desktop_services.h"
#include "ui/window_text_sinks.h"

class QWidget;

namespace kivo::ui {

class frmMain;

class TranslationRun {
  public:
    TranslationRun(frmMain& form, const DesktopServices& services);
    TranslationRun(const TranslationRun&) = delete;
    TranslationRun& operator=(const TranslationRun&) = delete;

    // Locks the window, translates the input box into the output box and unlocks the window.
    // Returns how many characters at the start of the output box are the run's sentences, or
    // nothing when the window closed during the run: it is going away, and nothing more was done
    // to it.
    std::optional<int> Run();
    // Reads the rest of the input at once, so that the input box may change during the run.
    void TakeTheRestOfTheInput() { source_text_.TakeTheRest(); }

  private:
    void Lock();
    void Unlock();

    frmMain& form_;
    const DesktopServices& services_;
    // Read first thing at the click.
    const std::uint32_t start_;
    // Locking the window moves the focus off the start button or the input box, on to the output
    // box, where the next key would select all; unlocking gives it back.
    const QPointer<QWidget> focus_before_run_;
    // The input box as the run reads it: a run that stops at its level reads only the beginning
    // of a long text.
    TextBoxPieces source_text_;
};

}  // namespace kivo::ui
