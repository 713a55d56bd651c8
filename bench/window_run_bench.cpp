// Whole translation runs through the real window (Qt's offscreen platform unless another is set)
// with the shipped dictionary, next to the headless engine on the same input; the time from the
// start click on a large input until the cancel button is drawn; the time from a cancel click
// during a long run until the window is idle again; and the output of a long run put into the
// output box in plain appends, next to the window's own text sink.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
constexpr std::size_t kSixteenMegabytes = 16 * kOneMegabyte;
constexpr int kFiveSentences = 5;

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

void SetInput(kivo::ui::frmMain& window, std::size_t chars,
              int level = kivo::core::kUnlimitedLevel) {
    kivo::ui::TextBoxSink(*window.txtE).SetText(kivo_bench::EnglishText(chars));
    window.sldTransLv->setValue(level);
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
void HeadlessRun(const std::u16string& text, int level = kivo::core::kUnlimitedLevel) {
    kivo::core::StringSink out, progress;
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    benchmark::DoNotOptimize(neu::TranslateText(text, out, progress, level));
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

// A headless run and a window run on the same text and level, one after the other in every
// iteration, so that both meet the machine in the same state: the two benchmarks above run seconds
// apart, and on a shared machine their speeds can drift apart in between. The time is the window
// run's (as BM_WindowRun counts it); window_over_headless is the ratio of the two. Five sentences
// of a 16 MB text are made in a moment, so there the window's own work shows, reading the input
// box among it.
void BM_WindowBesideHeadless(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
    const auto chars = static_cast<std::size_t>(state.range(0));
    const auto level = static_cast<int>(state.range(1));
    SetInput(*window, chars, level);
    const std::u16string text = kivo_bench::EnglishText(chars);
    double window_seconds = 0;
    double headless_seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        HeadlessRun(text, level);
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
    ->Args({kDroppedFileChars, kivo::core::kUnlimitedLevel})
    ->Args({kOneMegabyte, kivo::core::kUnlimitedLevel})
    ->Args({kSixteenMegabytes, kFiveSentences})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Notes how long after its start the watched widget was first drawn.
class FirstPaint : public QObject {
  public:
    explicit FirstPaint(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~FirstPaint() override { widget_.removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;
    void Start() {
        painted_ns_ = -1;
        since_.start();
    }
    // -1 when it was not drawn.
    qint64 PaintedNs() const { return painted_ns_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && painted_ns_ < 0) painted_ns_ = since_.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& widget_;
    QElapsedTimer since_;
    qint64 painted_ns_ = -1;
};

// From the click on the start button until the cancel button has been drawn, with 16 MB in the
// input box: the window shows that it is busy before it reads the box. A run that ended before
// the button was drawn shows as drawn < 1.
void BM_CancelButtonShownOnALargeInput(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
    SetInput(*window, kSixteenMegabytes, kFiveSentences);
    FirstPaint cancel_button(*window->cmdCancel);
    int drawn = 0;
    for (auto _ : state) {
        cancel_button.Start();
        window->cmdTrans->click();
        const qint64 painted_ns = cancel_button.PaintedNs();
        state.SetIterationTime(static_cast<double>(std::max<qint64>(painted_ns, 0)) / 1e9);
        drawn += painted_ns >= 0 ? 1 : 0;
        QCoreApplication::processEvents();
    }
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CancelButtonShownOnALargeInput)->Unit(benchmark::kMillisecond)->UseManualTime();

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

// The output of an unlimited run over 1 MB, in the pieces that reach the output box at its
// refreshes, one every 30 ms of a run that takes about 15 ms on its own (a few more than it
// would get, to be fair to the box).
std::vector<std::u16string> OneMegabyteRunOutput() {
    constexpr std::size_t kRefreshes = 4;
    kivo::core::StringSink out, progress;
    neu::StopFlag.Request(kivo::core::StopRequest::kNone);
    neu::TranslateText(kivo_bench::EnglishText(kOneMegabyte), out, progress,
                       kivo::core::kUnlimitedLevel);
    const std::u16string text = out.Text();
    std::vector<std::u16string> pieces;
    const std::size_t piece = text.size() / kRefreshes + 1;
    for (std::size_t at = 0; at < text.size(); at += piece)
        pieces.push_back(text.substr(at, piece));
    return pieces;
}

// The output of that run into the shown output box, a piece at a time with the window drawn after
// each: range 0 in plain appends (each line a block of its own, at the end of the document, in one
// edit), range 1 through the window's TextBoxSink.
void BM_OutputBoxAppends(benchmark::State& state) {
    kivo::ui::frmMain* window = Window();
    QPlainTextEdit& box = *window->txtQ;
    const bool plain = state.range(0) == 0;
    const std::vector<std::u16string> pieces = OneMegabyteRunOutput();
    std::vector<QString> plain_pieces;
    for (const std::u16string& piece : pieces)
        plain_pieces.push_back(kivo::ui::WithLfLineEnds(piece));
    for (auto _ : state) {
        state.PauseTiming();
        box.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (plain) {
            for (const QString& piece : plain_pieces) {
                QTextCursor end(box.document());
                end.beginEditBlock();
                end.movePosition(QTextCursor::End);
                end.insertText(piece);
                end.endEditBlock();
                QCoreApplication::processEvents();
            }
        } else {
            kivo::ui::TextBoxSink sink(box);
            for (const std::u16string& piece : pieces) {
                sink.Append(piece);
                sink.Flush();
                QCoreApplication::processEvents();
            }
        }
    }
    state.counters["blocks"] = box.document()->blockCount();
}
BENCHMARK(BM_OutputBoxAppends)
    ->ArgName("window_sink")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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
