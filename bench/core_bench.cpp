/*
 * Times the translation engine without a window: parsing a table, loading a dictionary file,
 * indexing its headwords and translating long texts. Each benchmark builds its input before its
 * loop, so that work stays out of the measured time. Those that go through neu share its global
 * state, so each puts the dictionary it needs in place first and does not rely on what an earlier
 * one left. The two worst-case lookup benchmarks use a dictionary of their own instead.
 */
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "bench_inputs.h"
#include "engine/dictionary.h"
#include "engine/headword_index.h"
#include "engine/neu.h"
#include "engine/run_control.h"
#include "engine/text_encoding.h"
#include "engine/translation.h"
#include "table/delimited_table.h"

namespace {

// LargeDictionaryText counts line ends, the heading line's included, and goes on while the count
// is at most this number. A base of 2,001 lines gets 98,000 more and ends with 100,001: one
// heading and 100,000 entries.
constexpr std::size_t kLargeDictionaryRows = 100000;

// Binary mode hands over the CP932 bytes and the CR LF line ends unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string ShippedDictionaryBytes() {
    std::ifstream file(KIVO_DATA_DIR "/kivo.dic", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The bytes of a dictionary file as a dictionary writer saves them.
std::string EncodeCp932(const std::u16string& text) {
    // iconv_open takes the target encoding first. Naming the byte order matches char16_t as a
    // little-endian machine stores it, with no byte order mark.
    iconv_t converter = iconv_open("CP932", "UTF-16LE");
    // Room for the longest result: a CP932 character takes at most two bytes, so two per UTF-16
    // unit are enough.
    std::string bytes(text.size() * 2, '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t in_left = text.size() * sizeof(char16_t);
    char* out = bytes.data();
    std::size_t out_left = bytes.size();
    iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    // iconv lowers out_left by what it wrote, so this cuts the unused tail: "cat" gets 6 bytes of
    // room, leaves 3 over and keeps 3.
    bytes.resize(bytes.size() - out_left);
    return bytes;
}

// The shipped dictionary grown to 100,000 entries.
std::u16string LargeDictionary() {
    return kivo_bench::LargeDictionaryText(kivo::core::DecodeCp932(ShippedDictionaryBytes()),
                                           kLargeDictionaryRows);
}
constexpr std::size_t kTenMegabytes = 10 * 1000 * 1000;

void BM_ParseTable100kRows(benchmark::State& state) {
    const std::u16string text = LargeDictionary();
    for (auto _ : state) {
        // The table keeps the text it reads, as a load hands it over: the copy is not timed.
        state.PauseTiming();
        std::u16string copy = text;
        // A new table for every iteration, so no parse meets cells from the one before.
        kivo::core::Table table;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Parts::ParseTable(std::move(copy), table, u",", u"\r\n", u"\""));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK(BM_ParseTable100kRows)->Unit(benchmark::kMillisecond);

// The whole load: read the CP932 file, decode, parse and index.
void BM_LoadDictionary100kRows(benchmark::State& state) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("kivo-bench-" + std::to_string(::getpid()) + ".dic");
    // The unnamed stream closes at the end of this statement, so the whole file is written out
    // before the first load opens it.
    std::ofstream(path, std::ios::binary) << EncodeCp932(LargeDictionary());
    for (auto _ : state)
        benchmark::DoNotOptimize(neu::LoadDictionary(kivo::core::DecodeUtf8(path), {}));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDictionary100kRows)->Unit(benchmark::kMillisecond);

// The text whole, as the window hands it over, or in pieces of 16,384 characters, as
// kivo-translate decodes its input.
enum class Handed { kWhole, kInPieces };

kivo::core::TranslateResult Translate(std::u16string source, Handed handed,
                                      kivo::core::TextSink& out, kivo::core::TextSink& progress) {
    if (handed == Handed::kWhole)
        return neu::TranslateText(std::move(source), out, progress, kivo::core::kUnlimitedLevel,
                                  [] {});
    constexpr std::size_t kPiece = 16384;
    std::size_t at = 0;
    // Supplies the next piece by appending, so anything already in the string stays in front of
    // it, and returns false without touching the string once the source is used up. 10,000,000
    // characters make 610 full pieces and a last one of 5,760. It refers to `at` and `source`,
    // which live until the translation returns.
    const kivo::core::TextSupply pieces = [&](std::u16string& text) {
        if (at == source.size()) return false;
        const std::size_t size = std::min(kPiece, source.size() - at);
        text.append(source, at, size);
        at += size;
        return true;
    };
    return neu::TranslateText(pieces, out, progress, kivo::core::kUnlimitedLevel, [] {});
}

// Expects the caller to have loaded the dictionary. The output length is reported as a counter, so
// runs that should give the same text can be compared.
void TranslateTenMegabytes(benchmark::State& state, Handed handed = Handed::kWhole) {
    const std::u16string text = kivo_bench::EnglishText(kTenMegabytes);
    std::size_t output_chars = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the caller's copy of its text is not the engine's work
        std::u16string source = text;
        kivo::core::StringSink out, progress;
        // The flag is global and outlives a run, so it is put back to no request before each one.
        neu::StopFlag.Request(kivo::core::StopRequest::kNone);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Translate(std::move(source), handed, out, progress));
        state.PauseTiming();
        output_chars = out.Text().size();
        // The timer has to be running again when the iteration ends, because the library stops it
        // itself after the last one.
        state.ResumeTiming();
    }
    state.counters["output_chars"] = static_cast<double>(output_chars);
    // One byte per character, as this ASCII text would take in a file, whereas
    // BM_ParseTable100kRows counts the two bytes of each UTF-16 unit.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTenMegabytes));
}

// On false the benchmark is already marked as skipped, and the caller must not go on to the timed
// loop.
bool LoadShippedDictionary(benchmark::State& state) {
    if (neu::LoadDictionary(kivo::core::DecodeUtf8(KIVO_DATA_DIR "/kivo.dic"), {},
                            kivo::core::MissingFile::kLeaveAbsent) ==
        kivo::core::LoadResult::kLoaded)
        return true;
    state.SkipWithError("the shipped dictionary did not load");
    return false;
}

void BM_TranslateText10MB_ShippedDictionary(benchmark::State& state) {
    if (LoadShippedDictionary(state)) TranslateTenMegabytes(state);
}
BENCHMARK(BM_TranslateText10MB_ShippedDictionary)->Unit(benchmark::kMillisecond);

void BM_TranslateText10MB_ShippedDictionary_InPieces(benchmark::State& state) {
    if (LoadShippedDictionary(state)) TranslateTenMegabytes(state, Handed::kInPieces);
}
BENCHMARK(BM_TranslateText10MB_ShippedDictionary_InPieces)->Unit(benchmark::kMillisecond);

void BM_TranslateText10MB_100kRowDictionary(benchmark::State& state) {
    // The library may call this function several times while it settles the number of iterations.
    // Each call loads the dictionary again, outside the timed loop.
    neu::DefaultDictionary().LoadText(LargeDictionary());
    TranslateTenMegabytes(state);
}
BENCHMARK(BM_TranslateText10MB_100kRowDictionary)->Unit(benchmark::kMillisecond);

// The worst shapes for a lookup: N rows of one headword, or N rows alternating between "a" and
// "ab" (a run along one path), against N distinct long words that the per-run cache cannot
// answer. Doubling N should no more than double the time.
enum class Rows { kOneHeadword, kAlongOnePath };

void TranslateDistinctWordsWithLongRuns(benchmark::State& state, Rows rows) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::u16string dictionary = u"v,r,c\r\n";
    // Four rows give a, ab, a, ab for kAlongOnePath and four times a for kOneHeadword.
    for (std::size_t row = 0; row < count; ++row)
        dictionary += rows == Rows::kAlongOnePath && row % 2 == 1 ? u"ab,x,1\r\n" : u"a,x,1\r\n";
    kivo::core::Dictionary long_runs;
    long_runs.LoadText(dictionary);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> letter(0, 25);
    std::u16string text;
    for (std::size_t word = 0; word < count; ++word) {
        // The leading "a" makes every word match the start of the long run of rows. The 20 random
        // letters after it make a repeated word practically impossible. With its space a word
        // takes 22 characters, so 100,000 words make a text of 2,200,000.
        text += u'a';
        for (int i = 0; i < 20; ++i) text += static_cast<char16_t>(u'a' + letter(random));
        text += u' ';
    }
    kivo::core::SentenceAssembler assembler(long_runs);
    for (auto _ : state) {
        kivo::core::StringSink out, progress;
        kivo::core::RunControl control;
        benchmark::DoNotOptimize(kivo::core::TranslateText(assembler, control, text, out, progress,
                                                           kivo::core::kUnlimitedLevel));
    }
    // Gives Complexity() the N of this run, from which it fits how the time grows between the two
    // sizes.
    state.SetComplexityN(state.range(0));
}

void BM_TranslateText_IdenticalHeadwords(benchmark::State& state) {
    TranslateDistinctWordsWithLongRuns(state, Rows::kOneHeadword);
}
BENCHMARK(BM_TranslateText_IdenticalHeadwords)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_TranslateText_HeadwordsAlongOnePath(benchmark::State& state) {
    TranslateDistinctWordsWithLongRuns(state, Rows::kAlongOnePath);
}
BENCHMARK(BM_TranslateText_HeadwordsAlongOnePath)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Building the index alone, for the 100,000-row dictionary.
void BM_IndexHeadwords100kRows(benchmark::State& state) {
    neu::DefaultDictionary().LoadText(LargeDictionary());
    // The temporary index is destroyed within the same iteration, so the time covers freeing it as
    // well as building it.
    for (auto _ : state) benchmark::DoNotOptimize(kivo::core::HeadwordIndex(neu::DicTable));
}
BENCHMARK(BM_IndexHeadwords100kRows)->Unit(benchmark::kMillisecond);

// A dictionary of one entry: what a load costs apart from the rows.
void BM_LoadDictionaryOneRow(benchmark::State& state) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("kivo-bench-one-" + std::to_string(::getpid()) + ".dic");
    // These characters have the same bytes in ASCII and CP932, so the text needs no EncodeCp932.
    std::ofstream(path, std::ios::binary) << "v,r,c\r\ncat,x,1\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(neu::LoadDictionary(kivo::core::DecodeUtf8(path), {}));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDictionaryOneRow)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
