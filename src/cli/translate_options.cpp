#include "cli/translate_options.h"

#include "engine/translation.h"

namespace kivo_cli {

const char* const kUsage =
    "Usage: kivo-translate [--dict PATH] [--level N|inf] [--stats] [FILE]\n"
    "       kivo-translate --dump-dict [--dict PATH]\n"
    "\n"
    "Translates English text (FILE, or standard input when FILE is absent or -) into Kivo's\n"
    "Japanese free translation and prints it in UTF-8.\n"
    "\n"
    "  --dict PATH     dictionary file (CP932 CSV), default kivo.dic in the current directory\n"
    "  --level N|inf   number of sentences to make, 1 to 20, or inf for no limit (default 5)\n"
    "  --stats         also write the last progress text and the elapsed time to standard error\n"
    "  --dump-dict     print the dictionary table as JSON arrays, one per row, and exit\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Exit status: 0 translated, 1 nothing could be translated, 2 bad arguments or dictionary,\n"
    "130 cancelled with Ctrl+C.\n";

namespace {

std::optional<std::int32_t> ParseLevel(const std::string& text) {
    if (text == "inf") return neu::kUnlimitedLevel;
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t level = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        level = level * 10 + (c - '0');
    }
    if (level < 1 || level >= neu::kUnlimitedLevel) return std::nullopt;
    return level;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    bool have_input = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.action = Action::kHelp;
        } else if (argument == "--version") {
            options.action = Action::kVersion;
        } else if (argument == "--dump-dict") {
            options.action = Action::kDumpDictionary;
        } else if (argument == "--stats") {
            options.stats = true;
        } else if (argument == "--dict") {
            const std::string* path = value();
            if (!path) return std::nullopt;
            options.dictionary_path = *path;
        } else if (argument == "--level") {
            const std::string* text = value();
            if (!text) return std::nullopt;
            const std::optional<std::int32_t> level = ParseLevel(*text);
            if (!level) {
                error = "--level takes 1 to 20 or inf, not '" + *text + "'";
                return std::nullopt;
            }
            options.level = *level;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return std::nullopt;
        } else if (have_input) {
            error = "only one input file can be given";
            return std::nullopt;
        } else {
            options.input_path = argument;
            have_input = true;
        }
    }
    return options;
}

}  // namespace kivo_cli
