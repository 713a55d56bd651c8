// The settings file kivo.dat: the translation level carried from one run of the program to the
// next, as one line " <level> " CR LF.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "engine/io_failure.h"

namespace kivo::ui {

inline constexpr char kSettingsFileName[] = "kivo.dat";

// The first field of the named file as a 32-bit signed number: blanks, CR and LF before it are
// skipped, and it ends at a blank, a comma, a line end or the end of the file. Nothing when the
// file is missing, is not a regular file or cannot be read, when it has no field, or when the
// field is not an optionally signed decimal number within 32 bits.
std::optional<std::int32_t> ReadLevelFile(const QString& path);

// How the level is saved, by what the name stands for once its symbolic links are followed.
enum class SaveMethod {
    kReplace,  // a temporary file that replaces the old one only once it is complete
    kInPlace,  // truncate and write the file itself
    kRefuse,   // not a regular file: a device, a pipe, a folder; it is never opened
};
struct SaveTarget {
    bool exists = false;
    bool regular = false;
    std::uint64_t links = 1;  // hard links
    bool folder_writable = true;
    // A new file would have the old one's owner, group and mode: false for a file that belongs to
    // another user or group (root saving for someone), that its owner may not read or write, or
    // that has a set-id or sticky bit.
    bool replace_keeps_owner_and_mode = true;
};
// A replace would split a file with several hard links, needs a folder it can write in, and
// makes a file of our own, writable by us.
SaveMethod ChooseSaveMethod(const SaveTarget& target);

// Writes the level to the file that `path` names, through its symbolic links, so that a link
// stays a link (only links of our own user or root's are followed): by ChooseSaveMethod, which
// never leaves an empty or truncated file behind a replace. Nothing on success; the failure names
// the file that could not be written, or the link that was not followed.
std::optional<kivo::core::IoFailure> WriteLevelFile(const QString& path, std::int32_t level);

}  // namespace kivo::ui
