#include "cli/error_line.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "cli/one_line_text.h"

namespace kivo::cli {

// A line this short goes into a pipe whole or not at all, so only an interrupted write is tried
// again.
void PrintError(std::string_view message) {
    constexpr std::string_view kPrefix = "kivo-translate: ";
    iovec parts[] = {{const_cast<char*>(kPrefix.data()), kPrefix.size()},
                     {const_cast<char*>(message.data()), message.size()},
                     {const_cast<char*>("\n"), 1}};
    while (::writev(STDERR_FILENO, parts, 3) < 0 && errno == EINTR) {
    }
}

void PrintFailure(const kivo::core::IoFailure& failure) {
    if (failure.path.empty())
        PrintError(std::string(failure.action) + " error: " + failure.Reason());
    else
        PrintError(OnOneLine(failure.path) + ": " + failure.Reason());
}

}  // namespace kivo::cli
