#include "cli/dictionary_location.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kivo::cli {

namespace {

constexpr char kDefaultDataDirs[] = "/usr/local/share:/usr/share";

// The name itself, not what it leads to: a link that leads nowhere is still the user's choice of
// dictionary, and loading it says what is wrong, where going on to the next place would not.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Data folders must be absolute paths; a relative one in the environment is ignored.
bool IsAbsolute(std::string_view folder) { return !folder.empty() && folder.front() == '/'; }

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// An XDG base folder: the variable when it holds an absolute path, else the default under HOME.
std::optional<std::string> BaseFolder(const char* variable, const char* under_home) {
    if (auto folder = Environment(variable); folder && IsAbsolute(*folder)) return folder;
    if (const auto home = Environment("HOME")) return *home + under_home;
    return std::nullopt;
}

// The desktop launcher's folder of the user's own files first, then the data folder where
// earlier launchers kept them and where an install into ~/.local puts the sample, then the
// system's data folders.
std::vector<std::string> Folders() {
    std::vector<std::string> folders;
    for (const auto& [variable, under_home] :
         {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"}})
        if (auto folder = BaseFolder(variable, under_home)) folders.push_back(std::move(*folder));
    const std::string data_dirs = Environment("XDG_DATA_DIRS").value_or(kDefaultDataDirs);
    std::string_view rest = data_dirs;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (IsAbsolute(folder)) folders.emplace_back(folder);
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return folders;
}

}  // namespace

std::string DefaultDictionaryPath() {
    if (Exists(kDictionaryFileName)) return kDictionaryFileName;
    for (const std::string& folder : Folders()) {
        std::string path = folder + "/kivo/" + kDictionaryFileName;
        if (Exists(path)) return path;
    }
    return kDictionaryFileName;
}

}  // namespace kivo::cli
