#include "uninstallerview/AppPicture.h"

#include "base/PathNames.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "apps/AppKinds.h"
#include "apps/BundleApp.h"
#include "apps/AppImage.h"
#include "base/RegularFile.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QStyle>

#include <sys/stat.h>

namespace plenwick {

namespace {

// An icon is shown at 52 points, a few hundred pixels at most on a dense screen: a
// larger image is scaled to this side as it is read.
constexpr int maxIconSide = 256;

// The readers' own thread, owned by the application object so that it goes before
// the program's static objects; a read stuck on a dead mount doesn't hold up the exit.
class ImageReaders final : public QObject {
public:
    explicit ImageReaders(QObject* parent) : QObject(parent) {}
    LeavingThreadPoolExecutor executor{1};
};

Executor& imageReaders() {
    static QPointer<ImageReaders> readers;
    if (!readers) readers = new ImageReaders(QCoreApplication::instance());
    return readers->executor;
}

bool isGzip(const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'; }

} // namespace

std::optional<QImage> decodeIconImage(const std::string& bytes) {
    // A compressed drawing could inflate without end.
    if (isGzip(bytes)) return std::nullopt;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) return std::nullopt;
    const bool drawing = reader.format().startsWith("svg");
    if (drawing && bytes.size() > maxIconDrawingSize) return std::nullopt;
    // The size its header gives, before anything is decoded: a raster image costs its
    // pixels' worth of work even when scaled as it is read, so an oversized one (or one
    // that doesn't say) is refused; a drawing is drawn at the icon's size whatever it
    // declares.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    if (!drawing && (size.width() > maxIconSourceSide || size.height() > maxIconSourceSide)) return std::nullopt;
    if (size.width() > maxIconSide || size.height() > maxIconSide) {
        const QSize scaled = size.scaled(maxIconSide, maxIconSide, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QIcon genericApplicationIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon) : themed;
}

std::optional<QImage> bundleFolderImage(const std::string& folder) {
    const auto info = readInfoPlist(folder);
    const std::string* name = info ? plistString(*info, "CFBundleIconFile") : nullptr;
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    const std::string resources = appendingPathComponent(folder, "Contents/Resources");
    for (const char* suffix : {"", ".png", ".svg"}) {
        const auto bytes = readRegularFile(appendingPathComponent(resources, *name + suffix), maxAppPictureFileSize);
        if (!bytes) continue;
        if (auto image = decodeIconImage(*bytes)) return image;
    }
    return std::nullopt;
}

namespace {

std::optional<QImage> imageFile(const std::string& path) {
    const auto bytes = readRegularFile(path, maxAppPictureFileSize);
    return bytes ? decodeIconImage(*bytes) : std::nullopt;
}

// The picture of an AppImage, an app folder or a desktop entry, by its entry's Icon.
AppPicture linuxAppPicture(const std::string& path, std::optional<AppKind> kind) {
    const std::optional<std::string> icon = appEntryIcon(path);
    if (kind == AppKind::appImage) {
        if (const auto bytes = readAppImageIcon(path, icon.value_or(""))) return {decodeIconImage(*bytes), {}};
    }
    if (!icon) return {};
    if (icon->starts_with('/')) return {imageFile(*icon), {}};
    if (kind == AppKind::appFolder && icon->find('/') == std::string::npos)
        for (const char* suffix : {"", ".png", ".svg"})
            if (auto image = imageFile(appendingPathComponent(path, *icon + suffix))) return {image, {}};
    return {std::nullopt, *icon};
}

} // namespace

AppPicture appPicture(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        const std::optional<AppKind> kind = appKindAt(path);
        if (kind == AppKind::bundleFolder) return {bundleFolderImage(path), {}};
        return linuxAppPicture(path, kind);
    }
    return {};
}

std::optional<QImage> appPictureImage(const std::vector<std::string>& candidates) {
    return appPicture(candidates).image;
}

QIcon appIcon(const AppPicture& picture) {
    if (picture.image) return QIcon(QPixmap::fromImage(*picture.image));
    if (!picture.themeIcon.empty()) {
        const QIcon themed = QIcon::fromTheme(QString::fromStdString(picture.themeIcon));
        if (!themed.isNull()) return themed;
    }
    return genericApplicationIcon();
}

QIcon appIcon(const std::optional<QImage>& image) { return appIcon(AppPicture{image, {}}); }

void loadAppIcon(QObject* owner, std::vector<std::string> candidates, std::function<void(QIcon)> deliver) {
    runInBackground(
        imageReaders(), owner, [candidates = std::move(candidates)] { return appPicture(candidates); },
        [deliver](AppPicture picture) { deliver(appIcon(picture)); },
        [deliver](std::exception_ptr) { deliver(genericApplicationIcon()); });
}

} // namespace plenwick
