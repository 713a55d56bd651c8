// Dropped text files: a file of 33 KB against one of 1 GB of ordinary lines, 1 GB without a single
// line end and 1 GB of nothing but line ends. First the reading alone, then whole drops on the
// real window (Qt's offscreen platform unless another is set) until it has drawn the new input.
// The counters show how many bytes a drop read from the file, how long the text is and the
// process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/dropped_text_file.h"
#include "ui/frm_main.h"

namespace {

constexpr std::uint64_t kThirtyThreeKilobytes = 33 * 1000;
constexpr std::uint64_t kOneGigabyte = 1000 * 1000 * 1000;
constexpr std::size_t kBlockBytes = 1 << 20;

struct FileKind {
    const char* name;
    std::string block;  // repeated to fill the file
    std::uint64_t size;
};

std::string OrdinaryLines() {
    std::string block;
    while (block.size() < kBlockBytes)
        block += "The quick brown fox jumps over the lazy dog, and the cat sleeps in ink.\r\n";
    return block;
}

const std::array<FileKind, 4> kKinds = {{
    {"lines_33KB", OrdinaryLines(), kThirtyThreeKilobytes},
    {"lines_1GB", OrdinaryLines(), kOneGigabyte},
    // Cut at the line limit: about 3 MB of it are read.
    {"one_line_1GB", std::string(kBlockBytes, 'a'), kOneGigabyte},
    // Leading empty lines vanish, so all of it is read, in bulk.
    {"line_ends_1GB", std::string(kBlockBytes, '\n'), kOneGigabyte},
}};

// Each kind of file, written on first use and removed when the program ends.
class BenchFiles {
  public:
    ~BenchFiles() {
        for (const std::filesystem::path& path : paths_)
            if (!path.empty()) std::filesystem::remove(path);
    }

    const std::filesystem::path& Path(std::size_t kind) {
        std::filesystem::path& path = paths_.at(kind);
        if (path.empty()) {
            path = std::filesystem::temp_directory_path() /
                   ("kivo-drop-bench-" + std::to_string(::getpid()) + "-" + kKinds[kind].name);
            Write(path, kKinds[kind]);
        }
        return path;
    }

  private:
    static void Write(const std::filesystem::path& path, const FileKind& kind) {
        std::ofstream out(path, std::ios::binary);
        for (std::uint64_t written = 0; written < kind.size; written += kind.block.size())
            out.write(kind.block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(
                                             kind.block.size(), kind.size - written)));
    }

    std::array<std::filesystem::path, kKinds.size()> paths_;
};

BenchFiles bench_files;

// The bytes this process has read through read() so far.
std::uint64_t BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// The most memory this process has held so far.
long PeakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs `drop` once per iteration and reports the counters for the file of `kind`.
template <typename Drop>
void MeasureDrops(benchmark::State& state, Drop drop) {
    const auto kind = static_cast<std::size_t>(state.range(0));
    const std::filesystem::path& path = bench_files.Path(kind);
    state.SetLabel(kKinds[kind].name);
    std::size_t text_chars = 0;
    const std::uint64_t read_before = BytesReadByProcess();
    for (auto _ : state) text_chars = drop(path);
    // Includes the few hundred bytes of the two /proc/self/io readings.
    state.counters["bytes_read_per_drop"] =
        benchmark::Counter(static_cast<double>(BytesReadByProcess() - read_before),
                           benchmark::Counter::kAvgIterations);
    state.counters["text_chars"] = static_cast<double>(text_chars);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakResidentKilobytes());
}

void BM_ReadDroppedFile(benchmark::State& state) {
    MeasureDrops(state, [](const std::filesystem::path& path) {
        const kivo::core::DroppedText read = kivo::core::ReadDroppedTextFile(path);
        benchmark::DoNotOptimize(read.text.data());
        return read.text.size();
    });
}
BENCHMARK(BM_ReadDroppedFile)->DenseRange(0, kKinds.size() - 1)->Unit(benchmark::kMillisecond);

// The file dropped on the input box of a shown window, until the window has handled all its
// events and drawn the text.
void BM_DropOnWindow(benchmark::State& state) {
    kivo::ui::frmMain window;
    window.show();
    QCoreApplication::processEvents();
    MeasureDrops(state, [&](const std::filesystem::path& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        QWidget* target = window.txtE->viewport();
        const QPointF centre = QRectF(target->rect()).center();
        // Qt delivers a drop only where the drag was let in.
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCoreApplication::processEvents();
        // The box counts a line break as one character.
        return static_cast<std::size_t>(window.txtE->document()->characterCount() - 1);
    });
}
BENCHMARK(BM_DropOnWindow)
    ->DenseRange(0, kKinds.size() - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
