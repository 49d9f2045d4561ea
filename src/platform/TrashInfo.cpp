#include "platform/TrashInfo.h"

#include "base/Descriptor.h"
#include "base/PathNames.h"
#include "base/TextLines.h"
#include "platform/TrashFolders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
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

std::optional<std::string> trashInfoValue(std::string_view text, std::string_view key) {
    bool inGroup = false;
    std::optional<std::string> value;
    forEachPart(text, '\n', [&](std::string_view part) {
        const std::string_view line = lineContent(part);
        if (line.starts_with('[')) {
            inGroup = line == "[Trash Info]";
            return true;
        }
        if (!inGroup || !line.starts_with(key) || line.substr(key.size(), 1) != "=") return true;
        value = std::string(line.substr(key.size() + 1));
        return false;
    });
    return value;
}

// The info text of an item directly in the files/ folder of a Trash of the user's,
// with that Trash; nothing anywhere else.
struct TrashRecord {
    UsersTrash trash;
    std::string text;
};

std::optional<TrashRecord> trashRecordOf(const std::string& itemPath) {
    // Only a Trash of the user's keeps records: a files/ and info/ pair unpacked
    // anywhere else says nothing.
    std::optional<UsersTrash> trash = usersTrashHolding(itemPath);
    if (!trash) return std::nullopt;
    const Descriptor info(::openat(trash->folder.get(), "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!info) return std::nullopt;
    auto text = readSmallFileAt(info.get(), lastPathComponent(withoutTrailingSlashes(itemPath)) + ".trashinfo");
    if (!text) return std::nullopt;
    return TrashRecord{std::move(*trash), std::move(*text)};
}

// Whether `path` (absolute, normalised) lies on the mount whose top is `top` and
// whose files are on `device`: below the top, its nearest existing folder on that
// device, links on the way followed (a link on the mount to a folder elsewhere leads
// off it).
bool liesOnMount(const std::string& path, const std::string& top, dev_t device) {
    if (!isInsideFolder(path, top)) return false;
    for (std::string folder = parentPath(path);; folder = parentPath(folder)) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) return st.st_dev == device;
        if (folder == top || folder == "/") return false;
    }
}

} // namespace

std::optional<std::string> trashInfoPath(std::string_view text) {
    const std::optional<std::string> value = trashInfoValue(text, "Path");
    if (!value) return std::nullopt;
    std::optional<std::string> path = percentDecoded(*value);
    if (path && (path->empty() || path->find('\0') != std::string::npos)) path.reset();
    return path;
}

std::optional<std::int64_t> trashInfoDeletionDate(std::string_view text) {
    const std::optional<std::string> value = trashInfoValue(text, "DeletionDate");
    if (!value || value->size() != 19) return std::nullopt;
    std::tm fields{};
    char t = 0;
    int consumed = 0;
    if (std::sscanf(value->c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &t,
                    &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &consumed) != 7 ||
        consumed != 19 || t != 'T')
        return std::nullopt;
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    fields.tm_isdst = -1; // local time, as the record is written
    std::tm checked = fields;
    const std::time_t when = std::mktime(&checked);
    // mktime carries an impossible date over ("2024-13-45"): such a date is no date.
    if (when == static_cast<std::time_t>(-1) || checked.tm_year != fields.tm_year || checked.tm_mon != fields.tm_mon ||
        checked.tm_mday != fields.tm_mday || checked.tm_min != fields.tm_min || checked.tm_sec != fields.tm_sec)
        return std::nullopt;
    return static_cast<std::int64_t>(when);
}

std::optional<std::string> originalPathOfTrashedItem(const std::string& itemPath) {
    const std::optional<TrashRecord> record = trashRecordOf(itemPath);
    if (!record) return std::nullopt;
    const std::optional<std::string> path = trashInfoPath(record->text);
    if (!path) return std::nullopt;
    // The home Trash records absolute paths only.
    const std::string& top = record->trash.top;
    if (top.empty()) return path->front() == '/' ? path : std::nullopt;
    // A mount's Trash records paths below the mount's top folder, and speaks for that
    // mount alone: its records are written by whoever wrote the medium, and a path
    // anywhere else (the user's own apps among them) is not theirs to name.
    const std::optional<std::string> original =
        normalizePath(path->front() == '/' ? *path : appendingPathComponent(top, *path));
    struct stat trash {};
    if (!original || ::fstat(record->trash.folder.get(), &trash) != 0 || !liesOnMount(*original, top, trash.st_dev))
        return std::nullopt;
    return original;
}

std::optional<std::int64_t> deletionDateOfTrashedItem(const std::string& itemPath) {
    const std::optional<TrashRecord> record = trashRecordOf(itemPath);
    return record ? trashInfoDeletionDate(record->text) : std::nullopt;
}

} // namespace plenwick
