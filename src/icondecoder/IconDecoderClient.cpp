/*
 * Runs the decoder program for one request as a child process and reads its reply through a pipe.
 * The child's standard input and error go to /dev/null, and its standard output is the pipe. One
 * deadline, counted from just before the spawn, bounds reading the fixed header, reading exactly
 * the pixels it announces, and waiting for the child to end. A child still running at the deadline
 * is killed, then reaped for its costs. The picture is kept only when the child exited with the
 * decoded status. `shared` builds its client once, from the program `useProgram` stored or else
 * from the bundle's path, so `useProgram` has effect only before the first `shared` call.
 */
#include "icondecoder/IconDecoderClient.h"

#include "icondecoder/IconReply.h"
#include "platform/PlenwickBundle.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plenwick {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one file descriptor and closes it when destroyed or reset; -1 holds none. It can't be
// copied, so each descriptor is closed once.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Milliseconds left until `deadline`, for poll: 0 once it has passed.
int millisecondsLeft(Clock::time_point deadline) {
    // Rounded up: a wait never ends before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Capped at 60 seconds so the count always fits poll's int timeout.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Whether `fd` became readable (or reached its end) before `deadline`.
bool awaitReadable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // Each retry after EINTR recomputes the time left; any other error counts as not readable.
        const int n = ::poll(&ready, 1, millisecondsLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads exactly `size` bytes into `out` before `deadline`; false on an early end, an
// error or the deadline.
bool readExactly(int fd, char* out, std::size_t size, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < size) {
        // Every read waits on poll first, so a decoder that stalls mid-reply can't hold this
        // thread past the deadline.
        if (!awaitReadable(fd, deadline)) return false;
        const ssize_t n = ::read(fd, out + done, size - done);
        // Partial reads add up: a pipe may deliver the pixels in many pieces.
        if (n > 0) done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR) return false;
    }
    return true;
}

// Guards the stored program path between `useProgram` and the first `shared` call.
std::mutex sharedLock;
std::string& sharedProgram() {
    static std::string program;
    return program;
}

} // namespace

std::string iconDecoderProgramPath(const std::string& runningBundle) {
    return plenwickBundleToolPath(runningBundle, iconDecoderProgramName);
}

IconDecoderClient::IconDecoderClient(std::string program, std::chrono::milliseconds wallLimit)
    : program_(std::move(program)), wallLimit_(wallLimit) {}

const IconDecoderClient& IconDecoderClient::shared() {
    // A local static is initialised once, even with concurrent callers; a later `useProgram` no
    // longer changes it.
    static const IconDecoderClient client = [] {
        const std::lock_guard lock(sharedLock);
        return IconDecoderClient(sharedProgram().empty() ? iconDecoderProgramPath(plenwickBundlePath()) : sharedProgram());
    }();
    return client;
}

void IconDecoderClient::useProgram(std::string program) {
    const std::lock_guard lock(sharedLock);
    sharedProgram() = std::move(program);
}

IconDecodeOutcome IconDecoderClient::decode(const IconRequest& request) const {
    IconDecodeOutcome outcome;
    // An empty bound returns an outcome with no cost, the same as a failed spawn.
    if (request.bound.width < 1 || request.bound.height < 1) return outcome;
    int fds[2];
    // Close-on-exec, so that a program started on another thread meanwhile never
    // inherits the pipe and holds its end open.
    if (pipe2(fds, O_CLOEXEC) != 0) return outcome;
    // Both pipe ends are closed on every return path.
    Descriptor reading(fds[0]), writing(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child gets exactly descriptors 0, 1 and 2: the duplicated write end is its output, and
    // every higher descriptor is closed.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writing.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t none, every;
    sigemptyset(&none);
    sigfillset(&every);
    // The child starts with no blocked signals and every signal at its default action, whatever
    // this thread has set, so a broken pipe ends a decoder that writes on.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    IconRequest bounded = request;
    // Trimmed so that the decoder's parser, which refuses more than maxIconRequestFiles, still
    // takes the request.
    if (bounded.files.size() > maxIconRequestFiles) bounded.files.resize(maxIconRequestFiles);
    std::vector<std::string> arguments = iconRequestArguments(bounded);
    // argv points into `program_` and `arguments`, neither of which changes again before the
    // spawn.
    std::vector<char*> argv{const_cast<char*>(program_.c_str())};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Nothing of this process's environment: the decoder sets what Qt needs itself.
    char* environment[] = {nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    // Starting the clock before the spawn makes the wall limit include the decoder's start.
    const int spawned = posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return outcome;
    // This side's write end must be closed, or a read would never see end of file once the decoder
    // exits.
    writing.reset();
    const Clock::time_point deadline = start + wallLimit_;

    std::optional<QImage> image;
    char header[iconReplyHeaderSize];
    if (readExactly(reading.get(), header, sizeof header, deadline)) {
        // iconReplySize refuses sides beyond the request's bound, so the buffer is at most, e.g.,
        // 1024 × 1024 × 4 = 4 MiB.
        if (const auto size = iconReplySize(std::string_view(header, sizeof header), request.bound)) {
            QImage pixels(size->width, size->height, QImage::Format_RGBA8888_Premultiplied);
            const auto bytes = static_cast<std::size_t>(size->width) * static_cast<std::size_t>(size->height) * 4;
            // Format_RGBA8888_Premultiplied keeps the reply's R, G, B, A byte order. The size
            // check ensures the rows are unpadded, so the pixels are read straight into the image.
            if (!pixels.isNull() && static_cast<std::size_t>(pixels.sizeInBytes()) == bytes &&
                readExactly(reading.get(), reinterpret_cast<char*>(pixels.bits()), bytes, deadline))
                image = std::move(pixels);
        }
    }
    // Nothing more is read: a decoder that writes on gets a broken pipe.
    reading.reset();

    // It must also end, and end well, within the limit.
    bool ended = false;
    // A process descriptor becomes readable when the process ends, so the same wait applies.
    const Descriptor process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (process.get() >= 0) {
        ended = awaitReadable(process.get(), deadline);
    } else {
        // Without process descriptors: look every few milliseconds, leaving it unreaped.
        for (;;) {
            siginfo_t info{};
            // WNOWAIT leaves the ended child unreaped, so its pid can't be reused before the kill
            // below.
            ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
            if (ended || Clock::now() >= deadline) break;
            ::usleep(2000);
        }
    }
    // Not reaped yet, so the number is still this decoder's.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    rusage usage{};
    // The reap blocks, but only briefly after SIGKILL; it retries on EINTR.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto microseconds = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    // The cost is recorded whenever the decoder was spawned, even when it was killed.
    outcome.cost = IconDecodeCost{
        std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
        (microseconds(usage.ru_utime) + microseconds(usage.ru_stime)) / 1000.0, usage.ru_maxrss};
    // Pixels read from a decoder that was then killed or exited with another status are dropped.
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == iconDecodedStatus) outcome.image = std::move(image);
    outcome.foundNothing = ended && WIFEXITED(status) && WEXITSTATUS(status) == iconNothingReadStatus;
    return outcome;
}

} // namespace plenwick
