/*
 * Reads when an item was moved to the Trash. Its info file lies in the info folder beside files
 * and is named after the item plus .trashinfo. The DeletionDate key in that file's [Trash Info]
 * group is parsed to seconds since the epoch.
 */
#include "helper/TrashDeletionDate.h"

#include "base/PathNames.h"
#include "base/RegularFile.h"
#include "base/TextLines.h"

#include <QDateTime>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace plenwick {

namespace {
constexpr std::size_t maximumInfoSize = 64 * 1024;
}

std::optional<std::int64_t> trashInfoDeletionDate(std::string_view text) {
    bool inGroup = false;
    std::optional<std::int64_t> date;
    forEachPart(text, '\n', [&](std::string_view part) {
        const std::string_view line = lineContent(part);
        if (line.starts_with('[')) {
            // Each group header switches whether later keys count.
            inGroup = line == "[Trash Info]";
            return true;
        }
        if (!inGroup || !line.starts_with("DeletionDate=")) return true;
        const std::string_view value = line.substr(13);
        // The first DeletionDate in the group ends the scan. A value not exactly 19 characters
        // long, like yyyy-MM-ddTHH:mm:ss, or one that fails to parse, leaves the date unset.
        if (value.size() != 19) return false;
        const QDateTime parsed = QDateTime::fromString(QString::fromLatin1(value.data(), static_cast<int>(value.size())),
                                                       QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (parsed.isValid()) date = parsed.toSecsSinceEpoch();
        return false;
    });
    return date;
}

std::optional<std::int64_t> deletionDateOfTrashedItem(const std::string& itemPath) {
    const std::string files = parentPath(itemPath);
    if (lastPathComponent(files) != "files") return std::nullopt;
    const std::string info =
        appendingPathComponent(appendingPathComponent(parentPath(files), "info"),
                               lastPathComponent(itemPath) + ".trashinfo");
    // Opened without following links or blocking, and read only up to 64 KiB.
    const int fd = ::open(info.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    const std::optional<std::string> text = readOpenRegularFile(fd, maximumInfoSize);
    ::close(fd);
    if (!text) return std::nullopt;
    return trashInfoDeletionDate(*text);
}

} // namespace plenwick
