// Cases about what the file system refuses a user: root is refused nothing, so as root such a case
// runs in a forked child that has become nobody.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace kivo_test {

inline constexpr uid_t kNobody = 65534;

// In a forked child: becomes user and group nobody without supplementary groups, as
// `setpriv --reuid=65534 --regid=65534 --clear-groups` does. False when that failed.
inline bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0 && ::geteuid() == kNobody;
}

}  // namespace kivo_test
