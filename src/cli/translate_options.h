// Command-line arguments of kivo-translate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo_cli {

enum class Action { kTranslate, kDumpDictionary, kHelp, kVersion };

struct Options {
    Action action = Action::kTranslate;
    std::string dictionary_path = "kivo.dic";
    std::int32_t level = 5;
    bool stats = false;
    std::string input_path = "-";  // "-" is standard input
};

// The parsed options, or nullopt with `error` describing what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace kivo_cli
