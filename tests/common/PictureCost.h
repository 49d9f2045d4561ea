#pragma once
// What asking for one picture costs the process that asks and whatever it starts,
// measured in a forked child that stands for that process: the time on the wall, the
// growth of its resident memory at the peak and after, and the peak of a decoder it
// ran. A child that takes too long is killed, so a decoder that runs in the process
// itself and hangs ends the test with a reason instead of holding it up.

#include "common/TestSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace plenwick::test {

struct PictureAsked {
    std::string outcome;    // what the body returned ("none", "WxH", …)
    long wallMilliseconds;  // asking, from the start to the answer
    long peakGrowthKiB;     // of the asking process's resident memory
    long growthAfterKiB;    // of its resident memory, once answered
    long decoderPeakKiB;    // of the decoder it ran, if any
    bool timedOut = false;  // killed at the deadline
};

// A line of /proc/self/status, in KiB.
inline long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// Runs `body` in a forked child and measures it; `body` returns what it got and sets
// the peak of the decoder it ran (KiB, 0 for none). `warmUp`, run first and not
// measured, asks for an honest picture the same way, so that what any first picture
// sets up once isn't counted. Killed after `deadline`.
inline PictureAsked costOfAsking(const std::function<std::string(long& decoderPeakKiB)>& body,
                                 const std::function<void()>& warmUp = {},
                                 std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {"pipe failed", 0, 0, 0, 0};
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (warmUp) warmUp();
        // The peak from here on: the child's resident memory now is where it starts.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS:");
        long decoderPeak = 0;
        const auto start = std::chrono::steady_clock::now();
        const std::string outcome = body(decoderPeak);
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::ostringstream out;
        out << wall.count() << ' ' << statusKiB("VmHWM:") - before << ' ' << statusKiB("VmRSS:") - before << ' '
            << decoderPeak << ' ' << outcome;
        const std::string text = out.str();
        [[maybe_unused]] const ssize_t written = ::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    bool timedOut = false;
    for (;;) {
        const auto left = deadline - (std::chrono::steady_clock::now() - started);
        pollfd ready{fds[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count())));
        if (n == 0) {
            timedOut = true;
            break;
        }
        if (n < 0 && errno == EINTR) continue;
        char buffer[4096];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    PictureAsked asked{"", 0, 0, 0, 0, timedOut};
    if (timedOut) {
        asked.outcome = "timed out";
        asked.wallMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count();
        return asked;
    }
    std::istringstream in(text);
    in >> asked.wallMilliseconds >> asked.peakGrowthKiB >> asked.growthAfterKiB >> asked.decoderPeakKiB;
    in.get();
    std::getline(in, asked.outcome);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) asked.outcome = "child failed";
    return asked;
}

} // namespace plenwick::test
