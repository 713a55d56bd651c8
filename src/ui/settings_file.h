// The settings file kivo.dat: the translation level carried from one run of the program to the
// next, as one line " <level> " CR LF.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kivo::ui {

inline constexpr char kSettingsFileName[] = "kivo.dat";

// The first field of the named file as a 32-bit signed number: blanks, CR and LF before it are
// skipped, and it ends at a blank, a comma, a line end or the end of the file. Nothing when the
// file is missing, is not a regular file or cannot be read, when it has no field, or when the
// field is not an optionally signed decimal number within 32 bits.
std::optional<std::int32_t> ReadLevelFile(const QString& path);

// Writes the level through a temporary file that replaces the old one only once it is complete,
// so a failure never leaves an empty or truncated file. The error text, or nothing on success.
std::optional<QString> WriteLevelFile(const QString& path, std::int32_t level);

}  // namespace kivo::ui
