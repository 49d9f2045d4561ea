/*
 * Finds an app's picture from a list of candidate paths and turns it into a QIcon. appPicture
 * takes the first path that exists: a folder holding an Info.plist yields the image its
 * CFBundleIconFile names, and anything else goes by its entry's Icon (an AppImage's embedded icon,
 * an image file, or a theme icon name). Images are decoded with QImageReader and shrunk when
 * large. loadAppBundleIcon runs this lookup on one background thread and hands the result to
 * appBundleIcon, which falls back from the image to the theme icon to the generic icon.
 */
#include "uninstallerview/AppBundleIcon.h"

#include "base/PathNames.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "apps/AppEntryIcon.h"
#include "apps/BundleApp.h"
#include "apps/AppKindOf.h"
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

// An icon is shown at a few dozen pixels: a huge image is scaled down as it is read.
constexpr int maxImageSide = 1024;

// The readers' own thread, owned by the application object so that it goes before
// the program's static objects; a read stuck on a dead mount doesn't hold up the exit.
class ImageReaders final : public QObject {
public:
    explicit ImageReaders(QObject* parent) : QObject(parent) {}
    // A single thread, so reads are served one at a time in the order they are queued.
    LeavingThreadPoolExecutor executor{1};
};

Executor& imageReaders() {
    static QPointer<ImageReaders> readers;
    // QPointer clears itself when the application object deletes the readers, so a later call
    // makes new ones rather than using a deleted object.
    if (!readers) readers = new ImageReaders(QCoreApplication::instance());
    return readers->executor;
}

std::optional<QImage> decode(const std::string& bytes) {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    // An invalid size (the format can't tell it in advance) fails both tests and is read at full
    // size; 2048×1024 becomes 1024×512.
    if (size.width() > maxImageSide || size.height() > maxImageSide)
        reader.setScaledSize(size.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

} // namespace

QIcon genericApplicationIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon) : themed;
}

std::optional<QImage> bundleImage(const std::string& bundlePath) {
    const auto info = readInfoPlist(bundlePath);
    const std::string* name = info ? plistString(*info, "CFBundleIconFile") : nullptr;
    // A name with '/' could reach outside Contents/Resources, so it is refused, as is an empty
    // one.
    if (!name || name->empty() || name->find('/') != std::string::npos) return std::nullopt;
    const std::string resources = appendingPathComponent(bundlePath, "Contents/Resources");
    // For "App", this tries "App", then "App.png", then "App.svg"; a file that exists but doesn't
    // decode moves on to the next suffix.
    for (const char* suffix : {"", ".png", ".svg"}) {
        const auto bytes = readRegularFile(appendingPathComponent(resources, *name + suffix), maxBundleImageSize);
        if (!bytes) continue;
        if (auto image = decode(*bytes)) return image;
    }
    return std::nullopt;
}

namespace {

std::optional<QImage> imageFile(const std::string& path) {
    const auto bytes = readRegularFile(path, maxBundleImageSize);
    return bytes ? decode(*bytes) : std::nullopt;
}

// The picture of an AppImage, an app folder or a desktop entry, by its entry's Icon.
AppPicture linuxAppPicture(const std::string& path, std::optional<AppKind> kind) {
    const std::optional<std::string> icon = appEntryIcon(path);
    if (kind == AppKind::appImage) {
        // The embedded icon is tried before the Icon entry is checked, so an AppImage without an
        // entry can still show a picture; if reading fails, the entry is used instead.
        if (const auto bytes = readAppImageIcon(path, icon.value_or(""))) return {decode(*bytes), {}};
    }
    if (!icon) return {};
    // An absolute path is used alone: if it fails, no theme name is kept, so the generic icon
    // shows.
    if (icon->starts_with('/')) return {imageFile(*icon), {}};
    if (kind == AppKind::appFolder && icon->find('/') == std::string::npos)
        for (const char* suffix : {"", ".png", ".svg"})
            if (auto image = imageFile(appendingPathComponent(path, *icon + suffix))) return {image, {}};
    // Also reached when an app folder's own files don't decode; the name then goes to the theme.
    return {std::nullopt, *icon};
}

} // namespace

AppPicture appPicture(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        struct stat st {};
        // lstat doesn't follow links, so a link to a bundle is not a directory here; only the
        // first existing candidate is used, even when it has no picture.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) && readInfoPlist(path)) return {bundleImage(path), {}};
        return linuxAppPicture(path, appKindAt(path));
    }
    return {};
}

std::optional<QImage> appBundleImage(const std::vector<std::string>& candidates) {
    return appPicture(candidates).image;
}

QIcon appBundleIcon(const AppPicture& picture) {
    if (picture.image) return QIcon(QPixmap::fromImage(*picture.image));
    if (!picture.themeIcon.empty()) {
        const QIcon themed = QIcon::fromTheme(QString::fromStdString(picture.themeIcon));
        if (!themed.isNull()) return themed;
    }
    return genericApplicationIcon();
}

QIcon appBundleIcon(const std::optional<QImage>& image) { return appBundleIcon(AppPicture{image, {}}); }

void loadAppBundleIcon(QObject* owner, std::vector<std::string> candidates, std::function<void(QIcon)> deliver) {
    runInBackground(
        imageReaders(), owner, [candidates = std::move(candidates)] { return appPicture(candidates); },
        [deliver](AppPicture picture) { deliver(appBundleIcon(picture)); },
        [deliver](std::exception_ptr) { deliver(genericApplicationIcon()); });
}

} // namespace plenwick
