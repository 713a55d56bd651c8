#include "ui/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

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

std::optional<QString> WriteLevelFile(const QString& path, std::int32_t level) {
    QSaveFile file(path);
    const QByteArray bytes = LevelFileBytes(level);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

}  // namespace kivo::ui
