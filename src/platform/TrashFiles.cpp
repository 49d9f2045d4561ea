/*
 * Descriptor-level steps for Trash moves: a rename that never replaces, a write that finishes or
 * fails with errno, and a name check against files/ and info/.
 */
#include "platform/TrashFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

int moveWithoutReplacing(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                         bool isFolder) {
    const char* from = fromName.c_str();
    const char* to = toName.c_str();
    if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL means the file system lacks RENAME_NOREPLACE; any other error, EEXIST and EXDEV among
    // them, is returned as is.
    if (errno != EINVAL) return errno;
    if (!isFolder) {
        // linkat fails with EEXIST on a taken name; folders cannot be hard-linked, hence the
        // placeholder path below.
        if (linkat(fromFolder, from, toFolder, to, 0) != 0) return errno;
        if (unlinkat(fromFolder, from, 0) == 0) return 0;
        const int error = errno;
        unlinkat(toFolder, to, 0);
        return error;
    }
    if (mkdirat(toFolder, to, 0700) != 0) return errno;
    if (renameat(fromFolder, from, toFolder, to) == 0) return 0;
    const int error = errno;
    unlinkat(toFolder, to, AT_REMOVEDIR); // only while still empty
    // ENOTEMPTY means the placeholder got contents first, so the name counts as taken.
    return error == ENOTEMPTY ? EEXIST : error;
}

bool writeAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write retries; a zero-byte write becomes EIO so the caller still sees an
        // errno.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool trashNameInUse(int files, int info, const std::string& name) {
    struct stat st {};
    return ::fstatat(files, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
           ::fstatat(info, (name + ".trashinfo").c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace plenwick
