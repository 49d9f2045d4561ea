#include "platform/TrashInfo.h"

#include "base/Descriptor.h"
#include "base/PathNames.h"
#include "base/TextLines.h"
#include "platform/TrashFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

namespace {

constexpr std::size_t maximumInfoSize = 64 * 1024;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A small regular file in the open folder read whole, without following a link or
// waiting on a fifo or a device.
std::optional<std::string> readSmallFileAt(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > maximumInfoSize) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(maximumInfoSize + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done > maximumInfoSize) return std::nullopt;
    text.resize(done);
    return text;
}

} // namespace

std::optional<std::string> trashInfoPath(std::string_view text) {
    bool inGroup = false;
    std::optional<std::string> path;
    forEachPart(text, '\n', [&](std::string_view part) {
        const std::string_view line = lineContent(part);
        if (line.starts_with('[')) {
            inGroup = line == "[Trash Info]";
            return true;
        }
        if (!inGroup || !line.starts_with("Path=")) return true;
        path = percentDecoded(line.substr(5));
        if (path && (path->empty() || path->find('\0') != std::string::npos)) path.reset();
        return false;
    });
    return path;
}

std::optional<std::string> originalPathOfTrashedItem(const std::string& itemPath) {
    // Only a Trash of the user's keeps records: a files/ and info/ pair unpacked
    // anywhere else says nothing.
    const std::optional<UsersTrash> trash = usersTrashHolding(itemPath);
    if (!trash) return std::nullopt;
    const Descriptor info(::openat(trash->folder.get(), "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!info) return std::nullopt;
    const auto text = readSmallFileAt(info.get(), lastPathComponent(withoutTrailingSlashes(itemPath)) + ".trashinfo");
    if (!text) return std::nullopt;
    auto path = trashInfoPath(*text);
    if (!path || path->front() == '/') return path;
    // A mount's Trash records paths below the mount's top folder; the home Trash
    // records absolute ones only.
    if (trash->top.empty()) return std::nullopt;
    return appendingPathComponent(trash->top, *path);
}

} // namespace plenwick
