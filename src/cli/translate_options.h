// Command-line arguments of kivo-translate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivo::cli {

enum class Action { kTranslate, kDumpDictionary, kCheckDictionary, kHelp, kVersion };

struct Options {
    Action action = Action::kTranslate;
    std::optional<std::string> dictionary_path;  // none: look in the usual places
    std::int32_t level = 5;
    bool stats = false;
    std::vector<std::string> input_paths{"-"};  // "-" is standard input
};

// Reads the arguments as getopt_long does (options and files in any order, --name=value, "--"
// ending the options). On a mistake it prints the reason to standard error and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv);

extern const char* const kUsage;

}  // namespace kivo::cli
