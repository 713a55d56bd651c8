// Inputs generated at run time for the benchmarks: English-like text and large dictionaries.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kivo_bench {

inline const std::vector<std::u16string>& CommonWords() {
    static const std::vector<std::u16string> words = {
        u"the",   u"of",    u"and",    u"to",    u"in",   u"is",    u"you",    u"that",  u"it",
        u"he",    u"was",   u"for",    u"on",    u"are",  u"as",    u"with",   u"his",   u"they",
        u"I",     u"at",    u"be",     u"this",  u"have", u"from",  u"or",     u"one",   u"had",
        u"by",    u"word",  u"but",    u"not",   u"what", u"all",   u"were",   u"we",    u"when",
        u"your",  u"can",   u"said",   u"there", u"use",  u"an",    u"each",   u"which", u"she",
        u"do",    u"how",   u"their",  u"if",    u"will", u"up",    u"other",  u"about", u"out",
        u"many",  u"then",  u"them",   u"these", u"so",   u"some",  u"her",    u"would", u"make",
        u"like",  u"him",   u"into",   u"time",  u"has",  u"look",  u"two",    u"more",  u"write",
        u"go",    u"see",   u"number", u"no",    u"way",  u"could", u"people", u"my",    u"than",
        u"first", u"water", u"been",   u"call",  u"who",  u"oil",   u"its",    u"now",   u"find",
        u"long",  u"down",  u"day",    u"did",   u"get",  u"come",  u"made",   u"may",   u"part",
        u"cat",   u"dog",   u"eat",    u"sleep", u"fish", u"rice",  u"happy",  u"run",   u"The"};
    return words;
}

// Sentences of common words with commas, full stops and CR LF line ends, `size` characters long.
inline std::u16string EnglishText(std::size_t size, std::uint32_t seed = 7) {
    std::mt19937 random(seed);
    const auto& words = CommonWords();
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::u16string text;
    text.reserve(size + 16);
    int in_sentence = 0;
    while (text.size() < size) {
        text += words[pick(random)];
        ++in_sentence;
        if (in_sentence % 5 == 0) text += u",";
        if (in_sentence >= 12) {
            text += random() % 4 == 0 ? u".\r\n" : u". ";
            in_sentence = 0;
        } else {
            text += u" ";
        }
    }
    text.resize(size);
    return text;
}

// A dictionary text grown to `entries` entry rows: the rows of `base` (a whole dictionary text
// ending in CR LF) first, then random headwords in random order. Words that `base` covers still
// find their rows, so a run gives the same output with a table fifty times the size.
inline std::u16string LargeDictionaryText(std::u16string base, std::size_t entries,
                                          std::uint32_t seed = 11) {
    std::mt19937 random(seed);
    static constexpr char16_t kRenderings[][6] = {u"ねこが", u"こっそり", u"バナナを", u"たべた"};
    std::size_t written = static_cast<std::size_t>(std::count(base.begin(), base.end(), u'\n'));
    std::uniform_int_distribution<int> letter(0, 25), length(3, 12);
    for (; written <= entries; ++written) {
        std::u16string word;
        for (int i = length(random); i > 0; --i) word.push_back(char16_t(u'a' + letter(random)));
        const std::size_t word_class = written % 4;
        base +=
            word + u"," + kRenderings[word_class] + u"," + char16_t(u'1' + word_class) + u"\r\n";
    }
    return base;
}

}  // namespace kivo_bench
