#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_inputs.h"
#include "engine/dictionary.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "table/delimited_table.h"

namespace {

constexpr std::size_t kLargeDictionaryRows = 100000;

std::string ShippedDictionaryBytes() {
    std::ifstream file(KIVO_DATA_DIR "/kivo.dic", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The bytes of a dictionary file as a dictionary writer saves them.
std::string EncodeCp932(const std::u16string& text) {
    iconv_t converter = iconv_open("CP932", "UTF-16LE");
    std::string bytes(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t in_left = text.size() * sizeof(char16_t);
    char* out = bytes.data();
    std::size_t out_left = bytes.size();
    iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    bytes.resize(bytes.size() - out_left);
    return bytes;
}

// The shipped dictionary grown to 100,000 entries.
std::u16string LargeDictionary() {
    return kivo_bench::LargeDictionaryText(neu::DecodeCp932(ShippedDictionaryBytes()),
                                           kLargeDictionaryRows);
}
constexpr std::size_t kTenMegabytes = 10 * 1000 * 1000;

void BM_ParseTable100kRows(benchmark::State& state) {
    const std::u16string text = LargeDictionary();
    for (auto _ : state) {
        Parts::Table table;
        benchmark::DoNotOptimize(Parts::ParseTable(text, table, u",", u"\r\n", u"\""));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK(BM_ParseTable100kRows)->Unit(benchmark::kMillisecond);

// The whole load: read the CP932 file, decode, parse and index.
void BM_LoadDictionary100kRows(benchmark::State& state) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("kivo-bench-" + std::to_string(::getpid()) + ".dic");
    std::ofstream(path, std::ios::binary) << EncodeCp932(LargeDictionary());
    for (auto _ : state) benchmark::DoNotOptimize(neu::LoadDictionary(neu::DecodeUtf8(path), {}));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDictionary100kRows)->Unit(benchmark::kMillisecond);

void TranslateTenMegabytes(benchmark::State& state) {
    const std::u16string text = kivo_bench::EnglishText(kTenMegabytes);
    std::size_t output_chars = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the caller's copy of its text is not the engine's work
        std::u16string source = text;
        neu::StringSink out, progress;
        neu::StopFlag.Request(neu::StopRequest::kNone);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            neu::TranslateText(std::move(source), out, progress, neu::kUnlimitedLevel, [] {}));
        state.PauseTiming();
        output_chars = out.Text().size();
        state.ResumeTiming();
    }
    state.counters["output_chars"] = static_cast<double>(output_chars);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTenMegabytes));
}

void BM_TranslateText10MB_ShippedDictionary(benchmark::State& state) {
    if (neu::LoadDictionary(neu::DecodeUtf8(KIVO_DATA_DIR "/kivo.dic"), {},
                            neu::MissingFile::kLeaveAbsent) != neu::LoadResult::kLoaded) {
        state.SkipWithError("the shipped dictionary did not load");
        return;
    }
    TranslateTenMegabytes(state);
}
BENCHMARK(BM_TranslateText10MB_ShippedDictionary)->Unit(benchmark::kMillisecond);

void BM_TranslateText10MB_100kRowDictionary(benchmark::State& state) {
    neu::LoadDictionaryText(LargeDictionary());
    TranslateTenMegabytes(state);
}
BENCHMARK(BM_TranslateText10MB_100kRowDictionary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
