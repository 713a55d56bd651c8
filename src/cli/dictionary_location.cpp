/*
 * Works out the default path of the dictionary from the current folder, the user's folders and the
 * sample folders, in that order. The folder functions only build paths from the environment and
 * the program's own location; DefaultDictionaryPath alone looks whether a file is there.
 */
#include "cli/dictionary_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace kivo::cli {

namespace {

constexpr char kDefaultDataDirs[] = "/usr/local/share:/usr/share";
// Set by cmake/KivoInstall.cmake: the install's data folder as seen from its program folder, and
// the samples' folder in it.
constexpr char kDataFolderFromProgram[] = KIVO_DATA_DIR_FROM_BINDIR;
constexpr char kSampleFolderName[] = KIVO_SAMPLE_FOLDER_NAME;

bool IsAbsolute(std::string_view folder) { return !folder.empty() && folder.front() == '/'; }

// An empty variable counts as unset.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// An XDG base folder: the variable when it holds an absolute path, else the default under HOME.
std::optional<std::string> BaseFolder(const char* variable, const char* under_home) {
    if (auto folder = Environment(variable); folder && IsAbsolute(*folder)) return folder;
    if (const auto home = Environment("HOME"); home && IsAbsolute(*home)) return *home + under_home;
    return std::nullopt;
}

std::optional<std::string> ProgramFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path short without an error, so a result that fills the buffer counts
    // as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::nullopt;
    const std::string_view program(path.data(), static_cast<std::size_t>(length));
    return std::string(program.substr(0, program.rfind('/')));
}

}  // namespace

// Returns 0 or the errno. lstat does not follow a link, so a link whose target is gone still
// counts as there.
int LookUpName(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? 0 : errno;
}

std::optional<std::string> UserFolder() {
    if (auto base = BaseFolder("XDG_CONFIG_HOME", "/.config")) return *base + "/kivo";
    return std::nullopt;
}

std::optional<std::string> OldUserFolder() {
    if (auto base = BaseFolder("XDG_DATA_HOME", "/.local/share")) return *base + "/kivo";
    return std::nullopt;
}

std::vector<std::string> SampleFolders() {
    std::vector<std::string> folders;
    if (const auto program = ProgramFolder())
        folders.push_back(*program + "/" + kDataFolderFromProgram + "/" + kSampleFolderName);
    const std::string data_dirs = Environment("XDG_DATA_DIRS").value_or(kDefaultDataDirs);
    std::string_view rest = data_dirs;
    // Empty and relative entries are skipped: "/a::b:/c" gives the folders under /a and /c.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (IsAbsolute(folder)) folders.push_back(std::string(folder) + "/" + kSampleFolderName);
        // After the last entry colon is npos, and colon + 1 would wrap to 0 and loop forever.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return folders;
}

std::string DefaultDictionaryPath() {
    if (LookUpName(kDictionaryFileName) == 0) return kDictionaryFileName;
    for (const auto& folder : {UserFolder(), OldUserFolder()}) {
        if (!folder) continue;
        std::string path = *folder + "/" + kDictionaryFileName;
        // Only a missing name moves the search on. Any other error, such as EACCES, also returns
        // this path, so that a user's dictionary that cannot be reached is not silently replaced
        // by a sample.
        if (const int error = LookUpName(path); error != ENOENT) return path;
    }
    for (const std::string& folder : SampleFolders()) {
        std::string path = folder + "/" + kDictionaryFileName;
        if (LookUpName(path) == 0) return path;
    }
    // Nothing was found: the bare name is returned, though no such file was seen in the current
    // folder.
    return kDictionaryFileName;
}

}  // namespace kivo::cli
