#pragma once
// Who the tests run as. CI runs them as root, where permissions deny nothing: a
// permission case drops to nobody, and the administrator's cases own files for two
// users. A contributor runs them as themselves: a permission case then keeps the
// runner's uid, and the modes it sets deny the runner as the files' owner; mounts come
// from a user namespace of the run's own (see MountNamespace.h).

#include <cstdio>
#include <grp.h>
#include <linux/capability.h>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace plenwick::test {

constexpr uid_t nobodyID = 65534;

// Whether this process is the machine's root (not merely root of a user namespace):
// the one that can drop to nobody and give files to other users.
inline bool runningAsRoot() {
    if (::geteuid() != 0) return false;
    // The first user namespace maps every uid onto itself.
    FILE* map = std::fopen("/proc/self/uid_map", "re");
    if (!map) return true;
    unsigned long inside = 1, outside = 1, count = 0;
    const int read = std::fscanf(map, "%lu %lu %lu", &inside, &outside, &count);
    std::fclose(map);
    return read != 3 || (inside == 0 && outside == 0 && count == 4294967295UL);
}

// The mode for a file of the runner's that a permission case reads as "another user":
// as root the case runs as nobody, one of the others; unprivileged it runs as the
// file's owner, so the others' bits stand for the owner's and the group's too.
inline mode_t outsiderMode(mode_t mode) {
    if (runningAsRoot()) return mode;
    const mode_t others = mode & 07;
    return (mode & ~mode_t(0777)) | others << 6 | others << 3 | others;
}

// Why a case is skipped in a normal user's run: it hands files to another user (as
// the administrator's step does) or runs as two users at once, and only root may
// make a file another user's or act as another user. CI runs it as root.
inline constexpr const char* needsAnotherUser =
    "needs root: it hands files to another user or acts as one, which the kernel refuses a normal user";

// Makes this (forked, single-threaded) process a user that permissions apply to:
// root drops to nobody:nogroup; root of a user namespace drops its capabilities; an
// unprivileged runner already is one. Throws when the kernel refuses.
inline void becomeOutsider() {
    if (runningAsRoot()) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyID, nobodyID, nobodyID) != 0 ||
            ::setresuid(nobodyID, nobodyID, nobodyID) != 0)
            throw std::runtime_error("could not drop privileges");
    } else if (::geteuid() == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] {};
        if (::syscall(SYS_capset, &header, none) != 0) throw std::runtime_error("could not drop capabilities");
    }
}

} // namespace plenwick::test
