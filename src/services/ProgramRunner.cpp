/*
 * Starts a tool with posix_spawn, its standard output and error each on a pipe and its input on
 * /dev/null, then reads both pipes to their end and reaps the process into a ProcessResult.
 * runProcess sets up the pipes and spawn attributes, drain collects the bytes against an optional
 * deadline, and finished turns the wait status and bytes into the result. With a deadline the tool
 * leads its own process group, so a late tool is killed together with whatever it started.
 * SystemRunner hands ProgramRunner calls to runProcess.
 */
#include "services/ProgramRunner.h"

#include "base/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plenwick {
namespace {

// Owns both ends of one pipe; an end is -1 once closed, so closing it again, or destroying the
// Pipe after closing, does nothing more.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() { closeRead(); closeWrite(); }
    bool open() {
        int fds[2];
        // Close-on-exec, so a child started concurrently on another thread never
        // inherits our ends and keeps them open.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeRead() { if (read >= 0) ::close(read); read = -1; }
    void closeWrite() { if (write >= 0) ::close(write); write = -1; }
};

class SpawnSetup {
public:
    // Pairs the init of the spawn actions and attributes with their destroy, so every return from
    // runProcess releases them.
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

ProcessResult startFailure(int error) {
    return {-1, {}, std::strerror(error)};
}

using Clock = std::chrono::steady_clock;

// Reads both pipes together until both reach end of file, so neither can fill up
// while we wait on the other. False when the deadline passed first.
bool drain(Pipe& out, Pipe& err, std::string& outBytes, std::string& errBytes,
           const std::optional<Clock::time_point>& deadline) {
    char buffer[65536];
    while (out.read >= 0 || err.read >= 0) {
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        // Without a deadline poll waits with no limit (-1). With one, it waits for the time left,
        // rounded up so that 0.4 ms left waits 1 ms rather than spinning at 0, and capped at 60 s.
        int wait = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait = static_cast<int>(std::min<long long>(left, 60'000));
        }
        if (poll(fds, 2, wait) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed end keeps fd -1, which poll ignores and this skips.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            Pipe& pipe = i == 0 ? out : err;
            // A read of 0 (end of file) or a failure other than EINTR closes that end; the loop
            // ends once both ends are -1.
            const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
            if (n > 0) (i == 0 ? outBytes : errBytes).append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) pipe.closeRead();
        }
    }
    return true;
}

ProcessResult finished(int status, bool inTime, const std::string& outBytes, const std::string& errBytes) {
    ProcessResult result;
    // timedOut follows inTime alone, so a tool killed at its deadline has both killedStatus and
    // timedOut set.
    if (WIFSIGNALED(status)) {
        result.status = ProcessResult::killedStatus;
        result.signal = WTERMSIG(status);
    } else {
        result.status = WEXITSTATUS(status);
    }
    result.timedOut = !inTime;
    result.output = decodeProcessOutput(outBytes);
    result.error = decodeProcessOutput(errBytes);
    return result;
}

class SystemRunner final : public ProgramRunner {
public:
    ProcessResult run(const std::string& path, const std::vector<std::string>& arguments) override {
        return runProcess(path, arguments);
    }
    ProcessResult runWithin(const std::string& path, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeLimit) override {
        return runProcess(path, arguments, timeLimit);
    }
};

} // namespace

std::string decodeProcessOutput(const std::string& bytes) {
    return repairUtf8(bytes);
}

ProcessResult runProcess(const std::string& path, const std::vector<std::string>& arguments,
                         std::optional<std::chrono::milliseconds> timeLimit) {
    const std::optional<Clock::time_point> deadline =
        timeLimit ? std::optional<Clock::time_point>(Clock::now() + *timeLimit) : std::nullopt;
    Pipe out, err;
    // Pipe's destructor closes whichever pipe did open when the other fails.
    if (!out.open() || !err.open()) return startFailure(errno);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, err.write, STDERR_FILENO);
    // The tool gets its three standard descriptors and nothing else, whatever else of
    // ours is open without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // The tool starts with no blocked signals and SIGPIPE at its default.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A tool with a time limit leads a group of its own: whatever it starts goes with it.
    if (deadline) {
        posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (spawnError != 0) return startFailure(spawnError);
    // Our write ends must close here, or the pipes never reach end of file while we hold them.
    out.closeWrite();
    err.closeWrite();

    std::string outBytes, errBytes;
    bool inTime = drain(out, err, outBytes, errBytes, deadline);
    int status = 0;
    // A tool that closed its output may still run on: it too is waited for only until
    // the deadline.
    if (inTime && deadline) {
        // Polls every 2 ms with WNOHANG, since waitpid itself takes no timeout.
        for (;;) {
            const pid_t ended = waitpid(pid, &status, WNOHANG);
            if (ended == pid) break;
            if (ended < 0 && errno != EINTR) return {-1, decodeProcessOutput(outBytes), std::strerror(errno)};
            if (Clock::now() >= *deadline) {
                inTime = false;
                break;
            }
            ::usleep(2000);
        }
        if (inTime) return finished(status, inTime, outBytes, errBytes);
    }
    // The negative pid signals the whole group made at the spawn; inTime is false only for runs
    // with a deadline. The blocking waitpid then reaps the killed tool, or for runs without a
    // deadline waits until it exits.
    if (!inTime) ::kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {-1, decodeProcessOutput(outBytes), std::strerror(errno)};
    }
    return finished(status, inTime, outBytes, errBytes);
}

ProgramRunner& systemProgramRunner() {
    // One runner shared by every caller, built on first use; it holds no state.
    static SystemRunner runner;
    return runner;
}

} // namespace plenwick
