#pragma once
// A mount that never answers, as a network mount whose server went away: a FUSE file
// system of the test's own that nobody serves (not even its first request). Whatever
// reaches into it (opening its root, its status, its free space) waits in the kernel
// until the process ends or the file system does. It is made in a mount namespace of
// the calling process's own, so that nothing else on the machine meets it; the mount
// goes with the last process of that namespace.

#define FUSE_USE_VERSION 31
#include <fuse_lowlevel.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace plenwick::test {

class StuckMount {
public:
    // Mounts at `mountpoint`, an empty folder. Call it in a process made for it (a forked
    // child) before it starts a thread: a namespace is entered there. Root enters a
    // mount namespace alone; a normal user one inside a user namespace that maps only
    // its own ids, so that what it starts keeps them. Refused (no /dev/fuse, or not the
    // user's to open): failure() says why.
    explicit StuckMount(std::string mountpoint) : mountpoint_(std::move(mountpoint)) {
        if (!enterNamespace()) {
            failure_ = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            failure_ = std::string("/dev/fuse can't be opened: ") + std::strerror(errno);
            return;
        }
        char name[] = "plenwick-stuck-mount";
        char* argv[] = {name, nullptr};
        fuse_args args = FUSE_ARGS_INIT(1, argv);
        const fuse_lowlevel_ops nothing{};
        // Never freed: its going would close the descriptor a second time.
        session_ = fuse_session_new(&args, &nothing, sizeof nothing, nullptr);
        if (!session_ || fuse_session_mount(session_, mountpoint_.c_str()) != 0) {
            failure_ = "the FUSE mount was refused";
            return;
        }
        fd_ = fuse_session_fd(session_);
    }
    ~StuckMount() { release(); }
    StuckMount(const StuckMount&) = delete;
    StuckMount& operator=(const StuckMount&) = delete;

    bool mounted() const noexcept { return fd_ >= 0; }
    const std::string& failure() const noexcept { return failure_; }
    // The file system's end, which nobody reads.
    int fd() const noexcept { return fd_; }
    // Ends the file system (what waits on it fails, ENOTCONN) and detaches the mount.
    void release() {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        ::umount2(mountpoint_.c_str(), MNT_DETACH);
    }

private:
    static bool write(const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return written;
    }
    static bool enterNamespace() {
        if (::geteuid() != 0) {
            const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
            // The group map first: the kernel takes it only before the user map.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !write("/proc/self/setgroups", "deny") ||
                !write("/proc/self/gid_map", gid + " " + gid + " 1") || !write("/proc/self/uid_map", uid + " " + uid + " 1"))
                return false;
        } else if (::unshare(CLONE_NEWNS) != 0) {
            return false;
        }
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    std::string mountpoint_;
    std::string failure_;
    fuse_session* session_ = nullptr;
    int fd_ = -1;
};

} // namespace plenwick::test
