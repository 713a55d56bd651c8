/*
 * Turns the argument vector into one Options value, or into nothing once an error line has gone to
 * standard error. ParseOptions lets getopt_long walk the arguments and hands each option to Apply,
 * which stores plain settings in Options but only collects the requested actions in ActionsAsked.
 * The action is chosen after the last option, because a later --help can still override an earlier
 * --dump-dict. What is left after the options becomes the input paths, or is refused when the
 * action reads none.
 */
#include "cli/translate_options.h"

#include <getopt.h>

#include "cli/error_line.h"
#include "cli/one_line_text.h"
#include "engine/translation.h"

namespace kivo::cli {

// Repeats by hand what code elsewhere decides: the options below, the order in
// DefaultDictionaryPath and the exit statuses of kivo_translate.cpp. A change to one of them needs
// the same change here.
const char* const kUsage =
    "Usage: kivo-translate [-d PATH] [-l N|inf] [--stats] [FILE]...\n"
    "       kivo-translate --dump-dict [-d PATH]\n"
    "       kivo-translate --check-dict [-d PATH]\n"
    "\n"
    "Translates English text into Kivo's Japanese free translation and prints the\n"
    "sentences in UTF-8, a blank line between them. The FILEs are read in order as\n"
    "one text; with no FILE, or where FILE is -, standard input.\n"
    "\n"
    "  -d, --dict=PATH     the dictionary file (see kivo.dic(5))\n"
    "  -l, --level=N|inf   number of sentences to make, 1 to 20, or inf for no limit\n"
    "                      (default 5)\n"
    "      --stats         also write the last progress text and the elapsed time to\n"
    "                      standard error\n"
    "      --dump-dict     print the dictionary table as JSON arrays, one per row,\n"
    "                      and exit\n"
    "      --check-dict    report rows of the dictionary that cannot work as meant,\n"
    "                      and exit (status 0 none, 1 warnings, 2 the dictionary\n"
    "                      cannot be loaded)\n"
    "  -h, --help          show this text\n"
    "  -v, --version       show the version\n"
    "\n"
    "Without --dict the dictionary is ./kivo.dic when it exists, else kivo/kivo.dic\n"
    "in $XDG_CONFIG_HOME (default ~/.config), then in $XDG_DATA_HOME (default\n"
    "~/.local/share), else the sample installed with kivo-translate, else the\n"
    "first kivo-samples/kivo.dic in $XDG_DATA_DIRS (default\n"
    "/usr/local/share:/usr/share).\n"
    "\n"
    "Standard output holds the sentences alone. When nothing could be translated,\n"
    "or after Ctrl+C, standard error says so on one line. An input that cannot be\n"
    "read is reported there, and the run goes on with the next.\n"
    "\n"
    "Exit status: 0 translated, 1 nothing could be translated, 2 bad arguments, an\n"
    "unreadable input or dictionary, a write error or no memory left, 130 cancelled\n"
    "with Ctrl+C.\n";

namespace {

// Numbered from 256, above every character code, so that none of them can equal a short option's
// letter in Apply's switch.
enum LongOnly : int { kStats = 256, kDumpDictionary, kCheckDictionary };

// With a null third field getopt_long returns the fourth, so --dict and -d reach the same case in
// Apply. The row of zeros ends the table.
constexpr option kLongOptions[] = {
    {"dict", required_argument, nullptr, 'd'},
    {"level", required_argument, nullptr, 'l'},
    {"stats", no_argument, nullptr, kStats},
    {"dump-dict", no_argument, nullptr, kDumpDictionary},
    {"check-dict", no_argument, nullptr, kCheckDictionary},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

std::optional<std::int32_t> ParseLevel(const std::string& text) {
    if (text == "inf") return kivo::core::kUnlimitedLevel;
    // Two characters are enough for every finite level and keep the sum below from overflowing.
    // "05" passes as 5, while "100" and "+12" are refused for their length.
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t level = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        level = level * 10 + (c - '0');
    }
    // "0" and "00" end here, and so does a number that reaches the value standing for no limit:
    // only the word inf may ask for that.
    if (level < 1 || level >= kivo::core::kUnlimitedLevel) return std::nullopt;
    return level;
}

bool IsDictionaryAction(Action action) {
    return action == Action::kDumpDictionary || action == Action::kCheckDictionary;
}

// The actions the arguments ask for. --help or --version (the later of the two) wins over an
// action on the dictionary, as in GNU programs; that one is kept apart, so that asking for both
// actions on the dictionary is refused wherever --help or --version stands.
struct ActionsAsked {
    std::optional<Action> about_the_program;
    std::optional<Action> about_the_dictionary;

    Action Chosen() const {
        return about_the_program.value_or(about_the_dictionary.value_or(Action::kTranslate));
    }
};

// Each prints something else about the dictionary; with both, one would be dropped unseen.
bool AskForDictionaryAction(Action action, ActionsAsked& asked) {
    // The same action given twice is accepted; only two different ones clash.
    if (asked.about_the_dictionary && *asked.about_the_dictionary != action) {
        PrintError("--dump-dict and --check-dict cannot be given together");
        return false;
    }
    asked.about_the_dictionary = action;
    return true;
}

// Applies one option; false (after saying why) when its value is wrong.
bool Apply(int option, const char* value, Options& options, ActionsAsked& asked) {
    switch (option) {
        case 'd':
            // A repeated option replaces the earlier value, here and for --level. The value is
            // never null, since getopt_long itself refuses -d or -l without an argument.
            options.dictionary_path = value;
            return true;
        case 'l':
            if (const std::optional<std::int32_t> level = ParseLevel(value)) {
                options.level = *level;
                return true;
            }
            PrintError("--level takes 1 to 20 or inf, not '" + OnOneLine(value) + "'");
            return false;
        case kStats:
            options.stats = true;
            return true;
        case kDumpDictionary:
            return AskForDictionaryAction(Action::kDumpDictionary, asked);
        case kCheckDictionary:
            return AskForDictionaryAction(Action::kCheckDictionary, asked);
        case 'h':
            asked.about_the_program = Action::kHelp;
            return true;
        case 'v':
            asked.about_the_program = Action::kVersion;
            return true;
        default:  // getopt_long has said what is wrong
            return false;
    }
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    ActionsAsked asked;
    optind = 0;  // a full restart of getopt's scan
    opterr = 1;
    // The first bad option ends the scan, so one mistake is reported per run.
    for (int option; (option = getopt_long(argc, argv, "d:l:hv", kLongOptions, nullptr)) != -1;)
        if (!Apply(option, optarg, options, asked)) return std::nullopt;
    options.action = asked.Chosen();
    // GNU getopt_long moves operands behind the options as it scans, so in "a.txt -l 3 b.txt" both
    // files stand from optind on.
    if (optind < argc) {
        // Tests the chosen action, not the one asked for: "--dump-dict --help a.txt" shows the
        // help instead of an error.
        if (IsDictionaryAction(options.action)) {
            PrintError("no FILE is read with --dump-dict or --check-dict, not '" +
                       OnOneLine(argv[optind]) + "'; name the dictionary with --dict");
            return std::nullopt;
        }
        // A lone "-" counts as an operand and is kept as a path; InputText takes it as standard
        // input.
        options.input_paths.assign(argv + optind, argv + argc);
    }
    return options;
}

}  // namespace kivo::cli
