// Where kivo-translate looks for its dictionary when --dict is not given.
#pragma once

#include <string>

namespace kivo::cli {

inline constexpr char kDictionaryFileName[] = "kivo.dic";

// ./kivo.dic when it exists, else kivo/kivo.dic in $XDG_CONFIG_HOME (default ~/.config), where
// the desktop launcher keeps the user's copy, else in $XDG_DATA_HOME (default ~/.local/share),
// else the first kivo/kivo.dic that exists in $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
// When none exists, "kivo.dic", so that the load names the file it missed. Only looks.
std::string DefaultDictionaryPath();

}  // namespace kivo::cli
