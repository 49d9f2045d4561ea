#pragma once
// What du says of a path: the reference a size is checked against where du is
// installed. Run with an argument vector, its errors (unreadable folders) dropped:
// its total still counts what it could read.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plenwick::test {

// The total `du -s -B1 [OPTIONS…] -- path` prints; nothing without du or a number.
inline std::optional<std::int64_t> duOutput(const std::string& path, const std::vector<const char*>& options = {}) {
    const char* du = ::access("/usr/bin/du", X_OK) == 0 ? "/usr/bin/du" : ::access("/bin/du", X_OK) == 0 ? "/bin/du" : nullptr;
    if (!du) return std::nullopt;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<const char*> argv{du, "-s", "-B1"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.push_back(path.c_str());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execv(du, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    if (pid < 0 || out.empty() || out[0] < '0' || out[0] > '9') return std::nullopt;
    return std::stoll(out);
}

} // namespace plenwick::test
