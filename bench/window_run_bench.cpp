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
#include <cstdio>
#include <memory>

#include "bench_inputs.h"
#include "engine/dictionary.h"
#include "engine/neu.h"
#include "engine/run_messages.h"
#include "engine/translation.h"
#include "ui/freed_memory_reuse.h"
#include "ui/frm_main.h"
#include "ui/window_text_sinks.h"

namespace {

constexpr std::size_t kDroppedFileChars = 32000;  // what one dropped file can give
constexpr std::size_t kOneMegabyte = 1000 * 1000;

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

kivo::ui::frmMain* Window() { return bench_window->get(); }

void SetInput(kivo::ui::frmMain& window, std::size_t chars) {
    kivo::ui::TextBoxSink(*window.txtE).SetText(kivo_bench::EnglishText(chars));
    window.sldTransLv->setValue(kivo::core::kUnlimitedLevel);
}

// One click on the start button, until the window has drawn the result and is idle.
void ClickStart(kivo::ui::frmMain& window) {
    window.cmdTrans->click();
    QCoreApplication::processEvents();
}

// The click on the start button: cmdTrans_Click from its start to its return, the drawing during
// the run included. The drawing of the idle window afterwards is counted in redraw_ms.
void BM_WindowRun(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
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

// The engine alone, with the dictionary that the window loaded.
void HeadlessRun(const std::u16string& text) {
    kivo::core::StringSink out, progress;
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    benchmark::DoNotOptimize(neu::TranslateText(text, out, progress, kivo::core::kUnlimitedLevel));
}

void BM_HeadlessRun(benchmark::State& state) {
    const std::u16string text = kivo_bench::EnglishText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) HeadlessRun(text);
}
BENCHMARK(BM_HeadlessRun)
    ->Arg(kDroppedFileChars)
    ->Arg(kOneMegabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double SecondsSince(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A headless run and a window run on the same text, one after the other in every iteration, so
// that both meet the machine in the same state: the two benchmarks above run seconds apart, and
// on a shared machine their speeds can drift apart in between. The time is the window run's (as
// BM_WindowRun counts it); window_over_headless is the ratio of the two.
void BM_WindowBesideHeadless(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
    const auto chars = static_cast<std::size_t>(state.range(0));
    SetInput(*window, chars);
    const std::u16string text = kivo_bench::EnglishText(chars);
    double window_seconds = 0;
    double headless_seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        HeadlessRun(text);
        headless_seconds += SecondsSince(timer);
        timer.start();
        window->cmdTrans->click();
        const double window_run = SecondsSince(timer);
        window_seconds += window_run;
        state.SetIterationTime(window_run);
        QCoreApplication::processEvents();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["headless_ms"] = headless_seconds * 1e3 / iterations;
    state.counters["window_over_headless"] = window_seconds / headless_seconds;
}
BENCHMARK(BM_WindowBesideHeadless)
    ->Arg(kDroppedFileChars)
    ->Arg(kOneMegabyte)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// From the cancel click until the run has returned and the window has drawn its idle state. The
// click is posted before the run starts, so it comes at the run's first event round: the 1 MB
// text takes far longer than one yield interval, so that round is inside the run.
void BM_CancelDuringOneMegabyteRun(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
    SetInput(*window, kOneMegabyte);
    const QString cancelled = kivo::ui::ToQString(kivo::core::kCancelledMessage);
    int landed = 0;
    for (auto _ : state) {
        QElapsedTimer since_cancel;
        QMetaObject::invokeMethod(
            window->cmdCancel,
            [&] {
                // The input box is locked only while the engine runs.
                if (window->txtE->isEnabled()) return;
                since_cancel.start();
                window->cmdCancel->click();
            },
            Qt::QueuedConnection);
        ClickStart(*window);
        // A run that ended before its first event round counts as nothing, and shows as
        // landed < 1.
        const double ms =
            since_cancel.isValid() ? static_cast<double>(since_cancel.nsecsElapsed()) / 1e6 : 0;
        state.SetIterationTime(ms / 1e3);
        landed += window->txtQ->toPlainText().contains(cancelled) ? 1 : 0;
    }
    state.counters["landed"] = benchmark::Counter(landed, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CancelDuringOneMegabyteRun)->Unit(benchmark::kMillisecond)->UseManualTime();
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kivo::ui::KeepFreedMemoryForReuse();  // as the program does
    QApplication app(argc, argv);
    const BenchWindow window;
    if (!window.get()) {
        std::fprintf(stderr, "window_run_bench: the window did not load %s\n",
                     KIVO_DATA_DIR "/kivo.dic");
        return 1;
    }
    bench_window = &window;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
