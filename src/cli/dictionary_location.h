// Where Kivo's files are: the user's own folder, the folder that older versions kept them in, and
// the installed samples. Shared by kivo-translate and the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivo::cli {

inline constexpr char kDictionaryFileName[] = "kivo.dic";

// The user's Kivo folder: $XDG_CONFIG_HOME/kivo when that variable is an absolute path, else
// $HOME/.config/kivo when HOME is one. None without either: an empty or relative HOME names no
// folder (a relative XDG variable is ignored, as the XDG rules say).
std::optional<std::string> UserFolder();

// Where the desktop launcher of earlier versions kept the user's files: $XDG_DATA_HOME/kivo, by
// default ~/.local/share/kivo. An install with the prefix ~/.local put its samples there too.
std::optional<std::string> OldUserFolder();

// The installed samples, first choice first: those of the install that this program belongs to
// (found from the program's own place, so an install at any prefix finds its own), then
// kivo-samples in each folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). The folder
// is never named kivo, so no user folder can be one of them.
std::vector<std::string> SampleFolders();

// 0 when `path` names something, a link that leads nowhere too (it is still the user's choice
// of file, and opening it says what is wrong), else errno.
int LookUpName(const std::string& path);

// ./kivo.dic when it exists, else kivo.dic in the user's folder, then in the old folder, then in
// the first sample folder that has one. When the user's folder or the old folder cannot be
// looked into (no search permission, not a folder), the path in that folder, so that the load
// names the folder and its reason instead of reading another dictionary. When none exists,
// "kivo.dic", so that the load names the file it missed. Only looks.
std::string DefaultDictionaryPath();

}  // namespace kivo::cli
