#include "ui/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <limits>
#include <string_view>

namespace kivo::ui {

namespace {

// Reads the first field one byte at a time, so a file of any size is read only as far as its
// first field and never held in memory.
class LevelFieldReader {
  public:
    // Takes the next byte; false once the field has ended and no more bytes are wanted.
    bool Take(char c) {
        if (!in_field_) {
            if (c == ' ' || c == '\r' || c == '\n') return true;
            in_field_ = true;
        }
        if (c == ' ' || c == ',' || c == '\r' || c == '\n') return false;
        TakeFieldByte(c);
        return is_number_;
    }

    std::optional<std::int32_t> Result() const {
        if (!is_number_ || digits_ == 0) return std::nullopt;
        return static_cast<std::int32_t>(negative_ ? -magnitude_ : magnitude_);
    }

  private:
    void TakeFieldByte(char c) {
        if ((c == '-' || c == '+') && !has_sign_ && digits_ == 0) {
            has_sign_ = true;
            negative_ = c == '-';
            return;
        }
        if (c < '0' || c > '9') {
            is_number_ = false;
            return;
        }
        ++digits_;
        magnitude_ = magnitude_ * 10 + (c - '0');
        const std::int64_t limit =
            negative_ ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                      : std::numeric_limits<std::int32_t>::max();
        if (magnitude_ > limit) is_number_ = false;
    }

    bool in_field_ = false;
    bool is_number_ = true;
    bool has_sign_ = false;
    bool negative_ = false;
    int digits_ = 0;
    std::int64_t magnitude_ = 0;
};

// " 5 " CR LF
QByteArray LevelFileBytes(std::int32_t level) {
    return QByteArray(" ") + QByteArray::number(level) + QByteArray(" \r\n");
}

}  // namespace

std::optional<std::int32_t> ReadLevelFile(const QString& path) {
    // A pipe or a device of that name could block the start-up; only a regular file is read.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    LevelFieldReader reader;
    char c = 0;
    while (file.getChar(&c))
        if (!reader.Take(c)) break;
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return reader.Result();
}

namespace {

// Ours or root's: a link that another user made could send the level into any file that we may
// write, so it is not followed (as the kernel does not follow one in a shared folder).
bool IsTrustedLink(const QString& link) {
    struct stat facts {};
    return ::lstat(QFile::encodeName(link).constData(), &facts) == 0 &&
           (facts.st_uid == ::geteuid() || facts.st_uid == 0);
}

constexpr std::string_view kWrite = "write";
constexpr std::string_view kNotRegular = "not a regular file";

kivo::core::IoFailure WriteFailure(const QString& file_name, int error,
                                   std::string_view cause = {}) {
    return {kWrite, QFile::encodeName(file_name).toStdString(), error, cause};
}

// The name that `path` leads to through its symbolic links, also when that name does not exist;
// a failure (in `refusal`) for links that go round in a circle or too deep, or for a link that is
// not trusted.
std::optional<QString> FollowLinks(const QString& path,
                                   std::optional<kivo::core::IoFailure>& refusal) {
    constexpr int kMostLinks = 40;  // as the kernel allows
    QFileInfo name(path);
    for (int i = 0; i < kMostLinks && name.isSymLink(); ++i) {
        if (!IsTrustedLink(name.absoluteFilePath())) {
            refusal = WriteFailure(name.absoluteFilePath(), 0, "a link of another user");
            return std::nullopt;
        }
        name.setFile(name.symLinkTarget());
    }
    if (!name.isSymLink()) return name.absoluteFilePath();
    refusal = WriteFailure(path, ELOOP);
    return std::nullopt;
}

// QSaveFile gives the new file our user, the group that a file made in the folder gets, and the
// old one's read and write bits for all, the owner's always set; no set-id or sticky bit.
bool ReplaceKeepsOwnerAndMode(const struct stat& file, const QByteArray& folder) {
    struct stat folder_facts {};
    if (::stat(folder.constData(), &folder_facts) != 0) return false;
    const gid_t new_group =
        (folder_facts.st_mode & S_ISGID) != 0 ? folder_facts.st_gid : ::getegid();
    constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;
    return file.st_uid == ::geteuid() && file.st_gid == new_group &&
           (file.st_mode & kOwnerReadWrite) == kOwnerReadWrite &&
           (file.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0;
}

SaveTarget Inspect(const QString& file_name) {
    SaveTarget target;
    struct stat facts {};
    if (::stat(QFile::encodeName(file_name).constData(), &facts) != 0) return target;
    target.exists = true;
    target.regular = S_ISREG(facts.st_mode);
    target.links = facts.st_nlink;
    const QByteArray folder = QFile::encodeName(QFileInfo(file_name).absolutePath());
    target.replace_keeps_owner_and_mode = ReplaceKeepsOwnerAndMode(facts, folder);
    target.folder_writable = ::access(folder.constData(), W_OK | X_OK) == 0;
    return target;
}

// Unbuffered, so that a full disk fails the write itself: QSaveFile takes no notice of a failure
// when its buffer is flushed at the commit, and would put the empty file in the old one's place.
// The failed call's errno tells why.
std::optional<kivo::core::IoFailure> Replace(const QString& file_name, const QByteArray& bytes) {
    QSaveFile file(file_name);
    errno = 0;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.commit())
        return std::nullopt;
    const int error = errno;
    return WriteFailure(file_name, error, error == 0 ? "the file could not be replaced" : "");
}

// Opened without following a link or waiting for a reader, and written only when it is still a
// regular file once open. Cut to its new length only after the new bytes are in, so that a write
// that fails (a full disk) leaves the old level.
std::optional<kivo::core::IoFailure> WriteInPlace(const QString& file_name,
                                                  const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(file_name).constData(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return WriteFailure(file_name, errno);
    std::optional<kivo::core::IoFailure> failure;
    struct stat facts {};
    const bool stated = ::fstat(fd, &facts) == 0;
    if (stated && !S_ISREG(facts.st_mode))
        failure = WriteFailure(file_name, 0, kNotRegular);
    else if (!stated ||
             ::pwrite(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0) !=
                 bytes.size() ||
             ::ftruncate(fd, bytes.size()) != 0)
        failure = WriteFailure(file_name, errno);
    if (::close(fd) != 0 && !failure) failure = WriteFailure(file_name, errno);
    return failure;
}

}  // namespace

SaveMethod ChooseSaveMethod(const SaveTarget& target) {
    if (!target.exists) return SaveMethod::kReplace;
    if (!target.regular) return SaveMethod::kRefuse;
    if (target.links > 1 || !target.folder_writable || !target.replace_keeps_owner_and_mode)
        return SaveMethod::kInPlace;
    return SaveMethod::kReplace;
}

std::optional<kivo::core::IoFailure> WriteLevelFile(const QString& path, std::int32_t level) {
    std::optional<kivo::core::IoFailure> refusal;
    const std::optional<QString> file_name = FollowLinks(path, refusal);
    if (!file_name) return refusal;
    const QByteArray bytes = LevelFileBytes(level);
    switch (ChooseSaveMethod(Inspect(*file_name))) {
        case SaveMethod::kReplace:
            return Replace(*file_name, bytes);
        case SaveMethod::kInPlace:
            return WriteInPlace(*file_name, bytes);
        case SaveMethod::kRefuse:
            break;
    }
    return WriteFailure(*file_name, 0, kNotRegular);
}

}  // namespace kivo::ui
