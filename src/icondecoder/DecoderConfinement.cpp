#include "icondecoder/DecoderConfinement.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plenwick {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' shadow memory takes terabytes of address space and counts as data.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

#if defined(__x86_64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t nativeArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t nativeArchitecture = 0; // no filter on other processors
#endif

void limit(int resource, std::uint64_t soft, std::uint64_t hard) {
    const rlimit value{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    setrlimit(resource, &value);
}

// One processor, the one it runs on as it starts (the scheduler chose it): Qt sizes its
// thread pools by the processors a program may use, so a scaling or a conversion it
// spreads over threads starts one at most.
void useOneProcessor() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int chosen = sched_getcpu();
    if (chosen < 0 || chosen >= CPU_SETSIZE || !CPU_ISSET(chosen, &allowed)) {
        chosen = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE && chosen < 0; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) chosen = cpu;
    }
    if (chosen < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(chosen, &one);
    sched_setaffinity(0, sizeof one, &one);
}

void smallThreadStacks() {
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, decoderThreadStackBytes);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

// A network namespace of its own has only a loopback interface, and that down. An
// unprivileged process gets one inside a user namespace of its own, where the kernel
// allows that.
bool leaveTheNetwork() {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) return true;
    return unshare(CLONE_NEWNET) == 0;
}

// The system calls refused outright: those that reach a network (socket, of every
// family; io_uring, whose rings open sockets of their own), start a program, or change
// the file system.
std::vector<long> refusedCalls() {
    std::vector<long> calls{SYS_socket, SYS_io_uring_setup, SYS_execve, SYS_execveat, SYS_openat2, SYS_mkdirat,
                            SYS_mknodat, SYS_unlinkat, SYS_renameat2, SYS_linkat, SYS_symlinkat, SYS_fchmodat,
                            SYS_fchmod, SYS_fchownat, SYS_fchown, SYS_truncate};
#if defined(__x86_64__)
    calls.insert(calls.end(), {SYS_creat, SYS_mkdir, SYS_mknod, SYS_unlink, SYS_rmdir, SYS_rename, SYS_renameat,
                               SYS_link, SYS_symlink, SYS_chmod, SYS_chown, SYS_lchown});
#endif
    return calls;
}

// Refuses, with EACCES, the calls above, and opening a file for writing or creating
// one; calls of another processor architecture are refused all.
bool filterSystemCalls() {
    if constexpr (nativeArchitecture == 0) return false;
    constexpr std::uint32_t writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    const auto argument = [](int index) {
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + index * sizeof(std::uint64_t));
    };
    const std::vector<long> refused = refusedCalls();
    std::vector<sock_filter> program;
    // Jumps to the two outcomes at the end are patched once the program's length is known.
    std::vector<std::pair<std::size_t, bool>> toRefuse; // (instruction, on true)
    const auto jumpIf = [&](std::uint16_t test, std::uint32_t value, bool refuseOnTrue) {
        program.push_back(BPF_JUMP(BPF_JMP | test | BPF_K, value, 0, 0));
        toRefuse.emplace_back(program.size() - 1, refuseOnTrue);
    };
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    jumpIf(BPF_JEQ, nativeArchitecture, false);
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 calls share the architecture and set this bit in the number.
    jumpIf(BPF_JGE, 0x40000000u, true);
#endif
    for (const long call : refused) jumpIf(BPF_JEQ, static_cast<std::uint32_t>(call), true);
    // open(path, flags) and openat(folder, path, flags): refused when writing or creating.
    std::vector<std::size_t> toFlags;
#if defined(__x86_64__)
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 2));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(1)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0)); // to the flags' test
    toFlags.push_back(program.size() - 1);
#endif
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)));
    const std::size_t flags = program.size();
    jumpIf(BPF_JSET, writing, true);
    const std::size_t allow = program.size();
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const std::size_t refuse = program.size();
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)));
    for (const auto& [at, onTrue] : toRefuse) {
        const auto forward = [at = at](std::size_t target) { return static_cast<std::uint8_t>(target - at - 1); };
        program[at].jt = forward(onTrue ? refuse : at + 1);
        program[at].jf = forward(onTrue ? at + 1 : refuse);
    }
    program[flags].jf = static_cast<std::uint8_t>(allow - flags - 1);
    for (const std::size_t at : toFlags) program[at].k = static_cast<std::uint32_t>(flags - at - 1);
    if (program.size() > BPF_MAXINSNS) return false;
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

Confinement confineDecoder() {
    Confinement confinement;
    if (chdir("/") != 0) _exit(1);
    close_range(3, ~0u, 0);
    limit(RLIMIT_CPU, decoderProcessorSeconds, decoderProcessorSeconds + 1);
    limit(RLIMIT_FSIZE, 0, 0);
    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_NOFILE, decoderOpenFiles, decoderOpenFiles);
    if constexpr (!sanitized) {
        limit(RLIMIT_DATA, decoderDataBytes, decoderDataBytes);
        limit(RLIMIT_AS, decoderAddressSpaceBytes, decoderAddressSpaceBytes);
        confinement.memoryLimited = true;
    }
    useOneProcessor();
    smallThreadStacks();
    // One heap for every thread: each further arena would reserve 64 MB.
    mallopt(M_ARENA_MAX, 1);
    confinement.networkNamespace = leaveTheNetwork();
    confinement.syscallFilter = filterSystemCalls();
    return confinement;
}

} // namespace plenwick
