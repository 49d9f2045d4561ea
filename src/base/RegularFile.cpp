/*
 * Reads a whole file into memory only when fstat shows a regular file no larger than maxSize;
 * readRegularFile opens the path, hands the descriptor to readOpenRegularFile, then closes it.
 */
#include "base/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxSize) {
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes = readOpenRegularFile(fd, maxSize);
    ::close(fd);
    return bytes;
}

std::optional<std::string> readOpenRegularFile(int fd, std::size_t maxSize) {
    std::string bytes;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= maxSize;
    if (ok) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
            // Checked again while reading, since the file may have grown after fstat.
            if (bytes.size() > maxSize) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) return std::nullopt;
    return bytes;
}

} // namespace plenwick
