// Writes the benchmarks' English text, in UTF-8, to standard output: make_english_text CHARACTERS
#include <cstdlib>
#include <iostream>

#include "bench_inputs.h"
#include "engine/text_encoding.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_english_text CHARACTERS\n";
        return 2;
    }
    std::cout << kivo::core::EncodeUtf8(
        kivo_bench::EnglishText(std::strtoull(argv[1], nullptr, 10)));
    return 0;
}
