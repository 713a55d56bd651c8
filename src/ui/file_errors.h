// Why a file that the window could not read was not read, for a message to the user.
#pragma once

#include <string>

namespace kivo::ui {

// The system's words for what keeps `path` from being read as a text file: "No such file or
// directory", "Is a directory", "Permission denied" and the like. Looks at the file afresh, since
// the read that failed kept no reason.
std::string WhyUnreadable(const std::string& path);

}  // namespace kivo::ui
