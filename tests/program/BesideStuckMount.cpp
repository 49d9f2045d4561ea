// Runs a program beside a mount that never answers:
//     plenwick_beside_stuck_mount MOUNTPOINT PROGRAM [ARGUMENT…]
// makes the mount at MOUNTPOINT (an empty folder) in a namespace of its own, then
// becomes PROGRAM, which keeps the namespace and the file system's unread end: the
// mount lives as long as the program, and goes with it. Where the mount is refused it
// ends with status 77 and says why on standard error.
#include "common/StuckMount.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT PROGRAM [ARGUMENT…]\n", argv[0]);
        return 2;
    }
    plenwick::test::StuckMount mount(argv[1]);
    if (!mount.mounted()) {
        std::fprintf(stderr, "%s\n", mount.failure().c_str());
        return 77;
    }
    ::fcntl(mount.fd(), F_SETFD, 0); // kept, unread, across the program's start
    ::execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
