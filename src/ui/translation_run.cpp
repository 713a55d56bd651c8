#include "ui/translation_run.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextDocument>
#include <functional>

#include "engine/neu.h"
#include "engine/run_clock.h"
#include "engine/run_codes.h"
#include "engine/run_control.h"
#include "engine/run_messages.h"
#include "engine/translation.h"
#include "ui/common_controls.h"
#include "ui/event_loop_yield.h"
#include "ui/frm_main.h"
#include "ui/frm_main_texts.h"

namespace kivo::ui {

namespace {

// Characters in the input box above which a run draws the window at its start.
constexpr int kInputDrawnBeforeItIsRead = 2'000'000;

}  // namespace

TranslationRun::TranslationRun(frmMain& form, const DesktopServices& services)
    : form_(form),
      services_(services),
      start_(services.clock()),
      focus_before_run_(QApplication::focusWidget()),
      source_text_(*form.txtE) {}

void TranslationRun::Lock() {
    form_.cmdTrans->setEnabled(false);
    form_.txtE->setEnabled(false);
    form_.TabStrip->setEnabled(false);
    form_.SetBusyPointer(true);
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    form_.cmdCancel->show();
    form_.SetPanelText(3, frm_main_texts::kRunningText);
}

std::optional<int> TranslationRun::Run() {
    TextBoxSink out_box(*form_.txtQ);
    out_box.SetText(u"");
    Lock();
    // With a large text the window is drawn before the run starts, so that it shows at once that
    // it is busy, and how to stop it, even when the run lets no event in before it ends. A run on
    // a smaller one ends, or draws it at its first event round, sooner than drawing it here would
    // take.
    if (form_.txtE->document()->characterCount() > kInputDrawnBeforeItIsRead) form_.repaint();

    const kivo::core::TextSupply read_on = [this](std::u16string& text) {
        return source_text_.Next(text);
    };
    LabelSink progress_panel(*form_.StatusBar->Panel(2));
    const std::int32_t level = form_.sldTransLv->value();
    std::uint32_t output_shown = kivo::core::CoarseClockMilliseconds();
    // The progress is shown with the output: between two showings, an event round then draws
    // nothing that the run changed.
    EventLoopYield yield(kivo::core::CoarseClockMilliseconds, services_.yield_interval_ms, [&] {
        if (const std::uint32_t now = kivo::core::CoarseClockMilliseconds();
            now - output_shown >= services_.output_refresh_ms) {
            out_box.Flush();
            progress_panel.Flush();
            output_shown = now;
        }
    });
    const kivo::core::TranslateResult result =
        neu::TranslateText(read_on, out_box, progress_panel, level, std::ref(yield));
    // The window closed during the run: it is going away and must not be touched. The output and
    // progress not yet shown are dropped.
    if (neu::StopFlag.Requested() == kivo::core::StopRequest::kClosing) {
        out_box.DiscardPending();
        progress_panel.DiscardPending();
        return std::nullopt;
    }
    progress_panel.Flush();
    // Counted, not put into the box: a second insertion before the closing lines would have the
    // box lay the new text out twice (BM_WindowBesideHeadless at 32000 characters: 3.3 ms, not
    // 0.63 ms).
    const int sentences = out_box.Length();

    kivo::core::WriteClosingMessage(result, out_box);
    services_.beep();
    form_.SetPanelText(3, frm_main_texts::kFinishedText);
    form_.SetBusyPointer(false);
    form_.txtE->setEnabled(true);
    // Appending gives the same text as reading the box and replacing it with the text plus the
    // timing line, without copying the whole output.
    const std::uint32_t end = services_.clock();
    out_box.Append(u"\r\n" + kivo::core::TimingLine(kivo::core::ElapsedMilliseconds(start_, end)));
    out_box.Flush();
    form_.txtQ_Change();
    Unlock();
    return sentences;
}

void TranslationRun::Unlock() {
    form_.cmdTrans->setEnabled(true);
    form_.cmdCancel->hide();
    form_.TabStrip->setEnabled(true);
    if (focus_before_run_ && form_.isAncestorOf(focus_before_run_) &&
        focus_before_run_->isEnabled() && focus_before_run_->isVisible())
        focus_before_run_->setFocus(Qt::OtherFocusReason);
}

}  // namespace kivo::ui
