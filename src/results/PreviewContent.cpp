/*
 * Describes a path for preview: its name, whether it exists, modified time, size, and a kind text
 * and icon from the MIME database. A stat call sorts the path first; missing paths, folders and
 * special files stop at that metadata. Regular files are opened through openRegular and typed from
 * both name and content. Small enough images are then decoded, scaled to fit kPreviewImageSide,
 * and text-like files yield their head up to kPreviewTextLimit. The stop token is checked between
 * stages, and every early exit returns whatever has been filled in so far.
 */
#include "results/PreviewContent.h"

#include "base/PathNames.h"
#include "base/Utf8.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenwick {

namespace {

QString nameOfPath(const std::string& path) {
    // The name is the path's last component passed through visibleText.
    return QString::fromStdString(visibleText(lastPathComponent(path)));
}

// A descriptor of the regular file at `path`, or -1: opened without blocking, so a
// FIFO put in its place between the check and the open cannot hang the reader.
int openRegular(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    // fstat on the descriptor checks what was actually opened, not what the path named at the
    // earlier stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Any NUL byte counts as binary, so such a head is never shown as text.
bool looksBinary(const QByteArray& data) { return data.contains('\0'); }

} // namespace

PreviewContent loadPreview(const std::string& path, std::stop_token stop) {
    PreviewContent content;
    content.path = path;
    content.name = nameOfPath(path);
    struct stat st {};
    // An empty path or a failed stat both give "Missing item", with exists left unset.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        content.kindText = QStringLiteral("Missing item");
        content.iconName = QStringLiteral("dialog-question");
        return content;
    }
    content.exists = true;
    // Seconds plus whole milliseconds: tv_nsec 123456789 adds 123 ms; the rest is dropped.
    content.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
    const QMimeDatabase mimes;
    const QString qpath = QFile::decodeName(QByteArray::fromStdString(path));
    if (S_ISDIR(st.st_mode)) {
        content.isFolder = true;
        const QMimeType folder = mimes.mimeTypeForName(QStringLiteral("inode/directory"));
        content.kindText = QStringLiteral("Folder");
        content.iconName = folder.iconName();
        return content;
    }
    if (!S_ISREG(st.st_mode)) {
        // Devices, sockets and FIFOs are described by their inode type alone.
        const QMimeType type = mimes.mimeTypeForFile(qpath, QMimeDatabase::MatchExtension);
        content.kindText = type.comment();
        content.iconName = type.iconName();
        return content;
    }
    // Size is recorded only for regular files.
    content.size = st.st_size;
    if (stop.stop_requested()) return content;

    const int fd = openRegular(path);
    // If the open fails or the path is no longer a regular file, the kind still comes from the
    // file name's extension.
    if (fd < 0) {
        const QMimeType type = mimes.mimeTypeForFile(qpath, QMimeDatabase::MatchExtension);
        content.kindText = type.comment();
        content.iconName = type.iconName();
        return content;
    }
    QFile file;
    // With AutoCloseHandle, the QFile closes the descriptor when it is destroyed.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QMimeType type = mimes.mimeTypeForFileNameAndData(qpath, &file);
    // Sniffing the content read from the file, so it is rewound before the image or text readers
    // use it.
    file.seek(0);
    content.kindText = type.comment();
    content.iconName = type.iconName();
    if (stop.stop_requested()) return content;

    // An image over kPreviewImageFileLimit skips decoding and falls through to the text check.
    if (type.name().startsWith(QLatin1String("image/")) && content.size <= kPreviewImageFileLimit) {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        const QSize side = reader.size();
        // Scaled only when a side exceeds the limit, keeping the aspect ratio: a 2:1 image is
        // fitted by width and its height becomes half the limit.
        if (side.isValid() && (side.width() > kPreviewImageSide || side.height() > kPreviewImageSide))
            reader.setScaledSize(side.scaled(kPreviewImageSide, kPreviewImageSide, Qt::KeepAspectRatio));
        QImage image = reader.read();
        // A failed decode leaves kind unset, with only the MIME kind text and icon.
        if (!image.isNull()) {
            content.kind = PreviewContent::Kind::image;
            content.image = std::move(image);
        }
        // Image types return here whether or not decoding worked, so they never become text.
        return content;
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        // Reading one byte past the limit shows whether more follows, without reading the whole
        // file. N + 1 bytes means truncated, and the head is then cut back to N.
        QByteArray head = file.read(kPreviewTextLimit + 1);
        const bool truncated = head.size() > kPreviewTextLimit;
        head.truncate(static_cast<qsizetype>(std::min<std::int64_t>(head.size(), kPreviewTextLimit)));
        if (!looksBinary(head)) {
            content.kind = PreviewContent::Kind::text;
            content.text = QString::fromUtf8(head);
            content.textTruncated = truncated;
        }
    }
    return content;
}

} // namespace plenwick
