#pragma once
// Helpers shared by the test folders: temporary folders, and running a check in a
// forked child, also as a user that permissions apply to (see Privileges.h).

#include "common/Privileges.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plenwick::test {

// Removes `path` with everything in it. A normal user's permission cases leave folders
// that deny their owner: those are opened up to their owner first.
inline void removeAll(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (path.empty() || fs::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1)) return;
    const auto openUp = [](const fs::path& folder) { ::chmod(folder.c_str(), 0700); };
    openUp(path);
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) openUp(it->path());
        if (ignored) break;
    }
    fs::remove_all(path, ignored);
}

// A fresh folder under /tmp, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& root = "/tmp") {
        std::string pattern = root + "/plenwick-test-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() { removeAll(path_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Environment variables set for a scope, each given back its old value (or unset) at
// its end.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.first) ::setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.push_back({name, {old != nullptr, old ? old : ""}});
        ::setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A program an entry may run: an executable file.
inline void writeProgram(const std::string& path, const std::string& bytes = "#!/bin/sh\n") {
    writeFile(path, bytes);
    ::chmod(path.c_str(), 0755);
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether /dev/shm lies on another file system than `path` (cross-device cases).
inline bool sharedMemoryIsSeparateFrom(const std::string& path) {
    struct stat shm {}, other {};
    return stat("/dev/shm", &shm) == 0 && stat(path.c_str(), &other) == 0 && shm.st_dev != other.st_dev;
}

// Sets or clears an inode flag of `path` (FS_APPEND_FL, FS_IMMUTABLE_FL); false where
// the file system has none.
inline bool setFileFlag(const std::string& path, int flag, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | flag : flags & ~flag;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return done;
}

inline bool existsNoFollow(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Waits, up to two seconds, until no other thread of this process is running. A
// forked child gets only the calling thread, and a lock another thread held at the
// fork stays held in it for good: the address sanitizer's allocator takes no care of
// that, and a scan's workers, still ending after their scan, allocate and free.
inline void awaitOtherThreadsAtRest() {
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    // At rest in several looks in a row, so that a thread just woken is seen.
    int restful = 0;
    for (int round = 0; round < 400; ++round) {
        bool busy = false;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            if (task.path().filename() == std::to_string(self)) continue;
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The state follows the name in parentheses, which may itself hold any byte.
            const std::size_t close = line.rfind(')');
            // Only a thread asleep (waiting on a lock, a condition or a call) surely
            // holds nothing mid-change: one running, runnable or in an uninterruptible
            // wait (a page fault, the kernel's memory-map lock) may hold the allocator.
            if (close != std::string::npos && close + 2 < line.size()) {
                const char state = line[close + 2];
                if (state != 'S' && state != 'Z' && state != 'X') busy = true;
            }
        }
        if (busy) {
            restful = 0;
            ::usleep(5'000);
            continue;
        }
        if (++restful == 5) return;
        ::usleep(1'000);
    }
}

// Runs `check` in a forked child as a user that permissions apply to (as root, dropped
// to nobody:nogroup; see becomeOutsider). `check` returns an empty text when it passed,
// else what went wrong; that text is returned here. The parent runs `meanwhile` (if
// any) while the child works.
inline std::string asNobody(const std::function<std::string()>& check,
                            const std::function<void()>& meanwhile = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    awaitOtherThreadsAtRest();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string outcome;
        try {
            becomeOutsider();
            outcome = check();
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        if (!outcome.empty()) (void)!::write(fds[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    if (meanwhile) meanwhile();
    std::string outcome;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) outcome += " (child crashed)";
    return outcome;
}

// Runs `body` in a forked child and returns what it returned (or "exception: …",
// or "child failed"). With `asNobody`, the child first becomes a user permissions
// apply to (becomeOutsider), so that they hold even when the tests run as root.
inline std::string inChild(const std::function<std::string()>& body, bool asNobody = false) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
    awaitOtherThreadsAtRest();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "fork failed";
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string result;
        try {
            if (asNobody) becomeOutsider();
            result = body();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        } catch (...) {
            result = "exception";
        }
        std::size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return out;
}

} // namespace plenwick::test
