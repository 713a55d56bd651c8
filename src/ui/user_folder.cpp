#include "ui/user_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "cli/dictionary_location.h"
#include "cli/output_file.h"
#include "engine/regular_file.h"

namespace kivo::ui {

namespace {

using kivo::core::IoFailure;

IoFailure Failed(std::string_view action, std::string path, int error) {
    return {action, std::move(path), error, {}};
}

FolderEntry Stop(IoFailure failure) { return {std::move(failure), false}; }

// Copies the open file `from` (named `source`) into `to` (named `target`) a piece at a time, so
// that a large file takes no more memory than a small one.
std::optional<IoFailure> CopyBytes(int from, const std::string& source, int to,
                                   const std::string& target) {
    kivo::cli::OutputFile out(to);
    std::array<char, std::size_t{64} * 1024> piece{};
    for (;;) {
        const ssize_t got = ::read(from, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failed("read", source, errno);
        if (got == 0) break;
        out.Write(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
    if (out.Flush()) return std::nullopt;
    return Failed("write", target, out.Failure().error);
}

// Copies `source` to `name` in the current folder (`target` is its full name, for the message),
// through a temporary file beside it. A file that appeared at `name` meanwhile is kept.
std::optional<IoFailure> CopyInto(const std::string& source, const char* name,
                                  const std::string& target) {
    const kivo::core::RegularFile from = kivo::core::RegularFile::OpenForReading(source);
    if (!from.IsOpen()) return from.Failure();
    std::string temporary = std::string(".") + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Failed("write", target, errno);
    // mkstemp makes the file private; the copy gets the mode that the user's umask gives.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::optional<IoFailure> failure = CopyBytes(from.Descriptor(), source, fd, target);
    if (!failure && (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0))
        failure = Failed("write", target, errno);
    if (::close(fd) != 0 && !failure) failure = Failed("write", target, errno);
    if (!failure && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name, RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // EEXIST: a file came meanwhile; it is kept.
    if (!failure && errno != EEXIST) failure = Failed("write", target, errno);
    ::unlink(temporary.c_str());
    return failure;
}

// The old folder first: the user's own files of an earlier version. A source that cannot be
// looked at there stops the start, rather than the sample taking the place of the user's file.
std::optional<IoFailure> ProvideFile(const std::string& folder, const char* name,
                                     bool& nothing_to_copy) {
    const std::string target = folder + "/" + name;
    if (const int here = kivo::cli::LookUpName(name); here != ENOENT)
        return here == 0 ? std::nullopt : std::optional<IoFailure>(Failed("read", target, here));
    if (const std::optional<std::string> old = kivo::cli::OldUserFolder()) {
        const std::string source = *old + "/" + name;
        struct stat status {};
        if (::stat(source.c_str(), &status) == 0) return CopyInto(source, name, target);
        if (errno != ENOENT && errno != ENOTDIR) return Failed("read", source, errno);
    }
    for (const std::string& samples : kivo::cli::SampleFolders()) {
        const std::string source = samples + "/" + name;
        struct stat status {};
        if (::stat(source.c_str(), &status) == 0) return CopyInto(source, name, target);
    }
    nothing_to_copy = true;
    return std::nullopt;
}

}  // namespace

FolderEntry EnterKivoFolder(const std::optional<std::string>& folder) {
    if (folder) {
        if (::chdir(folder->c_str()) != 0) return Stop(Failed("use the folder", *folder, errno));
        return {};
    }
    const std::optional<std::string> user_folder = kivo::cli::UserFolder();
    if (!user_folder)
        return Stop({"find your Kivo folder", "", 0,
                     "neither HOME nor XDG_CONFIG_HOME is an absolute path"});
    std::error_code error;
    std::filesystem::create_directories(*user_folder, error);
    if (error) return Stop(Failed("make the folder", *user_folder, error.value()));
    if (::chdir(user_folder->c_str()) != 0)
        return Stop(Failed("enter the folder", *user_folder, errno));
    FolderEntry entry;
    for (const char* name : kKivoFileNames) {
        bool nothing_to_copy = false;
        if ((entry.failure = ProvideFile(*user_folder, name, nothing_to_copy))) break;
        if (nothing_to_copy && name == kKivoFileNames[0]) entry.dictionary_still_missing = true;
    }
    return entry;
}

void RemoveDictionaryLeftEmpty() {
    struct stat status {};
    if (::lstat(kKivoFileNames[0], &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0)
        ::unlink(kKivoFileNames[0]);
}

std::string FailureLine(const IoFailure& failure) {
    std::string line = "kivo: cannot ";
    line += failure.action;
    if (!failure.path.empty()) line += " " + failure.path;
    return line + ": " + failure.Reason();
}

void MakeAbsolute(std::vector<std::string>& paths) {
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    if (!current) return;
    const std::string prefix = std::string(current.get()) + '/';
    for (std::string& path : paths)
        if (!path.empty() && path.front() != '/') path.insert(0, prefix);
}

}  // namespace kivo::ui
