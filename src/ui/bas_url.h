// basURL: what the window asks of the desktop's opener.
#pragma once

#include <string_view>

namespace basURL {

// Hands `target`, a web address or a document path (relative to the current directory), to the
// desktop's default handler for it. The address travels as a URL: no shell runs and no command
// line is built from it. Whether a handler took it is not reported.
void ShellOpen(std::u16string_view target);

}  // namespace basURL
