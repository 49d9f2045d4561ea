// The limits the decoder puts on itself, applied in a forked child of the tests as
// the decoder applies them at its start: each one at its edge, and the ways out (a
// network, another program, the file system, a descriptor left open) closed.

#include "icondecoder/DecoderConfinement.h"

#include "common/PictureCost.h"
#include "common/Privileges.h"
#include "common/ResourceLimits.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plenwick;
using namespace plenwick::test;

namespace {

std::string refused(int result) {
    if (result >= 0) return "allowed";
    return errno == EACCES ? "refused" : std::string("failed: ") + std::strerror(errno);
}

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Runs `body` confined in a forked child and hands back what it returned: it reports on
// its standard error, which the confinement leaves open, as it closes every other
// descriptor.
std::string reportOfConfined(const std::function<std::string(const Confinement&)>& body, bool unprivileged = false) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        if (unprivileged) becomeOutsider();
        const Confinement confinement = confineDecoder();
        const std::string report = body(confinement);
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, report.data(), report.size());
        _exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "child failed: " + report;
}

// Runs `body` confined in a forked child; how it ended: "exit N" or "signal NAME".
std::string endOfConfined(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        confineDecoder();
        _exit(body());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return std::string("signal ") + sigabbrev_np(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

} // namespace

TEST(DecoderConfinement, NoNetworkNoProgramNoFileChangedNoDescriptorLeftOpen) {
    TempFolder dir;
    writeFile(dir / "existing", "x");
    const std::string existing = dir / "existing", created = dir / "created", moved = dir / "moved";
    const int inherited = ::open(existing.c_str(), O_RDONLY); // without close-on-exec
    ASSERT_GE(inherited, 0);
    const std::string report = reportOfConfined([&](const Confinement& confinement) {
        std::string out;
        out += "inet " + refused(::socket(AF_INET, SOCK_STREAM, 0)) + "\n";
        out += "inet6 " + refused(::socket(AF_INET6, SOCK_DGRAM, 0)) + "\n";
        out += "unix " + refused(::socket(AF_UNIX, SOCK_STREAM, 0)) + "\n";
        out += "netlink " + refused(::socket(AF_NETLINK, SOCK_RAW, 0)) + "\n";
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        out += "exec " + refused(::execv("/bin/true", argv)) + "\n";
        out += "read " + std::string(::open(existing.c_str(), O_RDONLY) >= 0 ? "allowed" : "failed") + "\n";
        out += "write " + refused(::open(existing.c_str(), O_WRONLY)) + "\n";
        out += "create " + refused(::open(created.c_str(), O_RDONLY | O_CREAT, 0600)) + "\n";
        out += "mkdir " + refused(::mkdir(created.c_str(), 0700)) + "\n";
        out += "rename " + refused(::rename(existing.c_str(), moved.c_str())) + "\n";
        out += "unlink " + refused(::unlink(existing.c_str())) + "\n";
        out += "chmod " + refused(::chmod(existing.c_str(), 0777)) + "\n";
        out += "inherited " + std::string(::fcntl(inherited, F_GETFD) < 0 && errno == EBADF ? "closed" : "open") + "\n";
        cpu_set_t processors;
        sched_getaffinity(0, sizeof processors, &processors);
        out += "processors " + std::to_string(CPU_COUNT(&processors)) + "\n";
        char folder[64] = {};
        out += "folder " + std::string(getcwd(folder, sizeof folder) ? folder : "?") + "\n";
        out += std::string("filtered ") + (confinement.syscallFilter ? "yes" : "no") + "\n";
        // In a namespace of its own, no interface but a loopback that is down.
        if (confinement.networkNamespace) {
            std::ifstream devices("/proc/net/dev");
            std::string line;
            int interfaces = 0;
            while (std::getline(devices, line)) interfaces += line.find(':') != std::string::npos;
            out += "interfaces " + std::to_string(interfaces) + "\n";
        }
        return out;
    });
    ::close(inherited);
    std::string expected = "inet refused\ninet6 refused\nunix refused\nnetlink refused\nexec refused\nread allowed\n"
                           "write refused\ncreate refused\nmkdir refused\nrename refused\nunlink refused\n"
                           "chmod refused\ninherited closed\nprocessors 1\nfolder /\nfiltered yes\n";
    if (report.find("interfaces") != std::string::npos) expected += "interfaces 1\n";
    EXPECT_EQ(report, expected);
    EXPECT_TRUE(std::filesystem::exists(existing));
    EXPECT_FALSE(std::filesystem::exists(created));
}

// A user without privileges gets the same: a network namespace where the kernel lets
// one be made, the system-call filter always.
TEST(DecoderConfinement, AnUnprivilegedDecoderIsConfinedAlike) {
    const std::string report = reportOfConfined(
        [](const Confinement& confinement) {
            char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
            return "inet " + refused(::socket(AF_INET, SOCK_STREAM, 0)) + ", exec " + refused(::execv("/bin/true", argv)) +
                   ", mkdir " + refused(::mkdir("/tmp/plenwick-decoder-made-this", 0700)) + ", filtered " +
                   (confinement.syscallFilter ? "yes" : "no");
        },
        true);
    EXPECT_EQ(report, "inet refused, exec refused, mkdir refused, filtered yes");
}

TEST(DecoderConfinement, DescriptorsAndThreadStacksAtTheirLimits) {
    const std::string report = reportOfConfined([](const Confinement&) {
        // Three are open (the standard ones, or what stands for them); the rest up to the
        // limit can be, one more can't.
        std::vector<int> opened;
        for (std::uint64_t i = 3; i < decoderOpenFiles; ++i) opened.push_back(::open("/dev/null", O_RDONLY));
        const bool allOpened = std::all_of(opened.begin(), opened.end(), [](int fd) { return fd >= 0; });
        const int past = ::open("/dev/null", O_RDONLY);
        const bool pastRefused = past < 0 && errno == EMFILE;
        pthread_attr_t attributes;
        pthread_getattr_default_np(&attributes);
        std::size_t stack = 0;
        pthread_attr_getstacksize(&attributes, &stack);
        return std::string(allOpened ? "opened" : "not all opened") + (pastRefused ? " refused" : " not refused") +
               " stack " + std::to_string(stack);
    });
    EXPECT_EQ(report, "opened refused stack " + std::to_string(decoderThreadStackBytes));
}

// Memory, as the data limit counts it (what is allocated and written) and as the
// address space does (everything mapped), just under each limit and just over it.
TEST(DecoderConfinement, MemoryAtItsLimits) {
    if (sanitized) GTEST_SKIP() << "the sanitizers' shadow memory leaves the decoder without memory limits";
    const std::string report = reportOfConfined([](const Confinement&) {
        // What this forked copy of the tests has mapped already counts too.
        const long dataBefore = statusKiB("VmData:") * 1024L;
        const long sizeBefore = statusKiB("VmSize:") * 1024L;
        constexpr long margin = 4L << 20;
        if (dataBefore + 2 * margin > static_cast<long>(decoderDataBytes) ||
            sizeBefore + 2 * margin > static_cast<long>(decoderAddressSpaceBytes))
            return std::string("too much mapped already");
        const auto data = [](long size) {
            void* block = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) return false;
            ::munmap(block, static_cast<std::size_t>(size));
            return true;
        };
        const auto reserved = [](long size) {
            void* block = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) return false;
            ::munmap(block, static_cast<std::size_t>(size));
            return true;
        };
        const long dataRoom = static_cast<long>(decoderDataBytes) - dataBefore;
        const long spaceRoom = static_cast<long>(decoderAddressSpaceBytes) - sizeBefore;
        return std::string(data(dataRoom - margin) ? "data under" : "no data under") +
               (data(dataRoom + margin) ? " data over" : "") +
               (reserved(spaceRoom - margin) ? " space under" : " no space under") +
               (reserved(spaceRoom + margin) ? " space over" : "");
    });
    if (report == "too much mapped already") GTEST_SKIP() << "the test process has mapped more than the decoder's limits";
    EXPECT_EQ(report, "data under space under");
}

TEST(DecoderConfinement, ProcessorTimeEndsItAtItsLimit) {
    const double limit = decoderProcessorSeconds;
    // Just under the limit it runs on; at it, the kernel ends it.
    EXPECT_EQ(endOfConfined([limit] {
                  while (processorSeconds() < limit - 0.3) {
                  }
                  return 0;
              }),
              "exit 0");
    EXPECT_EQ(endOfConfined([] {
                  for (;;) {
                  }
                  return 0;
              }),
              "signal XCPU");
}
