#pragma once
// Mounts a test may make without touching the machine's: a mount namespace of a forked
// child's own. Root unshares the mount namespace alone. A normal user gets one inside a
// user namespace of its own, where it is root over its own files (their owner shows as
// 0) and may mount tmpfs and bind mounts; everyone else's files show as nobody's there.

#include "common/TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace plenwick::test {

// What inMountNamespace returns when the kernel gives no mount namespace.
inline const std::string noMountNamespace = "no mount namespace";

// Enters a mount namespace of this (forked, single-threaded) process's own, whose
// mounts reach no other namespace; false when the kernel refuses.
inline bool enterMountNamespace() {
    if (runningAsRoot()) return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
    const auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return written;
    };
    // The group map first: the kernel takes it only before the user map.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && put("/proc/self/setgroups", "deny") &&
           put("/proc/self/gid_map", "0 " + gid + " 1") && put("/proc/self/uid_map", "0 " + uid + " 1") &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `body` in a forked child (inChild) with mounts of its own; noMountNamespace
// when the kernel gives none.
inline std::string inMountNamespace(const std::function<std::string()>& body) {
    return inChild([&]() -> std::string { return enterMountNamespace() ? body() : noMountNamespace; });
}

} // namespace plenwick::test
