// Whole translation runs through the real window (Qt's offscreen platform unless another is set)
// with the shipped dictionary, next to the headless engine on the same input, and the time from a
// cancel click during a long run until the window is idle again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "bench_inputs.h"
#include "engine/dictionary.h"
#include "engine/run_messages.h"
#include "engine/translation.h"
#include "ui/frm_main.h"
#include "ui/window_text_sinks.h"

namespace {

constexpr std::size_t kDroppedFileChars = 32000;  // what one dropped file can give
constexpr std::size_t kOneMegabyte = 1000 * 1000;
constexpr int kCancelAfterMs = 20;

// The window, loaded in a temporary folder with a copy of the shipped dictionary and shown.
class BenchWindow {
  public:
    BenchWindow() {
        QDir::setCurrent(folder_.path());
        if (!QFile::copy(QStringLiteral(KIVO_DATA_DIR "/kivo.dic"), QStringLiteral("kivo.dic")))
            return;
        kivo::ui::DesktopServices services;
        services.beep = [] {};
        window_ = std::make_unique<kivo::ui::frmMain>(services);
        if (!window_->Form_Load()) {
            window_.reset();
            return;
        }
        window_->ShowCentred();
        QCoreApplication::processEvents();
    }
    kivo::ui::frmMain* get() const { return window_.get(); }

  private:
    QTemporaryDir folder_;
    std::unique_ptr<kivo::ui::frmMain> window_;
};

const BenchWindow* bench_window = nullptr;  // made by main, after the application

kivo::ui::frmMain* Window(benchmark::State& state) {
    if (!bench_window->get()) state.SkipWithError("the window did not load the shipped dictionary");
    return bench_window->get();
}

void SetInput(kivo::ui::frmMain& window, std::size_t chars) {
    kivo::ui::TextBoxSink(*window.txtE).SetText(kivo_bench::EnglishText(chars));
    window.sldTransLv->setValue(neu::kUnlimitedLevel);
}

// One click on the start button, until the window has drawn the result and is idle.
void ClickStart(kivo::ui::frmMain& window) {
    window.cmdTrans->click();
    QCoreApplication::processEvents();
}

// The click on the start button: cmdTrans_Click from its start to its return, the drawing during
// the run included. The drawing of the idle window afterwards is counted in redraw_ms.
void BM_WindowRun(benchmark::State& state) {
    kivo::ui::frmMain* window = Window(state);
    if (!window) return;
    SetInput(*window, static_cast<std::size_t>(state.range(0)));
    QElapsedTimer redraw;
    qint64 redraw_ns = 0;
    for (auto _ : state) {
        window->cmdTrans->click();
        state.PauseTiming();
        redraw.start();
        QCoreApplication::processEvents();
        redraw_ns += redraw.nsecsElapsed();
        state.ResumeTiming();
    }
    state.counters["output_chars"] = window->txtQ->document()->characterCount();
    state.counters["redraw_ms"] =
        static_cast<double>(redraw_ns) / 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowRun)
    ->Arg(kDroppedFileChars)
    ->Arg(kOneMegabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HeadlessRun(benchmark::State& state) {
    if (!Window(state)) return;  // the same dictionary, loaded by the window
    const std::u16string text = kivo_bench::EnglishText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        neu::StringSink out, progress;
        neu::StopFlag.Request(neu::StopRequest::kNone);
        benchmark::DoNotOptimize(neu::TranslateText(text, out, progress, neu::kUnlimitedLevel));
    }
}
BENCHMARK(BM_HeadlessRun)
    ->Arg(kDroppedFileChars)
    ->Arg(kOneMegabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the moment the cancel is due (a timer 20 ms into the run) until the run has returned
// and the window has drawn its idle state.
void BM_CancelDuringOneMegabyteRun(benchmark::State& state) {
    kivo::ui::frmMain* window = Window(state);
    if (!window) return;
    SetInput(*window, kOneMegabyte);
    const QString cancelled = kivo::ui::ToQString(neu::kCancelledMessage);
    for (auto _ : state) {
        QElapsedTimer run;
        QTimer::singleShot(kCancelAfterMs, Qt::PreciseTimer, window->cmdCancel,
                           &QPushButton::click);
        run.start();
        ClickStart(*window);
        const double idle_after_due_ms =
            static_cast<double>(run.nsecsElapsed()) / 1e6 - kCancelAfterMs;
        if (!window->txtQ->toPlainText().contains(cancelled))
            return state.SkipWithError("the run ended before the cancel");
        state.SetIterationTime(idle_after_due_ms / 1e3);
    }
}
BENCHMARK(BM_CancelDuringOneMegabyteRun)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchWindow window;
    bench_window = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
