#include "uninstallerview/AppPicture.h"

#include "shell/IconImage.h"
#include "platform/TrashInfo.h"

#include "base/PathNames.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "apps/AppFolderApp.h"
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


} // namespace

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
        if (auto image = decodeIconImage(*bytes, maxIconSide)) return image;
    }
    return std::nullopt;
}

namespace {

std::optional<QImage> imageFile(const std::string& path) {
    const auto bytes = readRegularFile(path, maxAppPictureFileSize);
    return bytes ? decodeIconImage(*bytes, maxIconSide) : std::nullopt;
}

// The picture of an AppImage, an app folder or a desktop entry, by its entry's Icon.
AppPicture linuxAppPicture(const std::string& path, std::optional<AppKind> kind) {
    const std::optional<std::string> icon = appEntryIcon(path);
    if (kind == AppKind::appImage) {
        if (const auto bytes = readAppImageIcon(path, icon.value_or(""))) return {decodeIconImage(*bytes, maxIconSide), {}};
    }
    if (!icon) return {};
    // An app folder's own file; one in the Trash names it where it was installed.
    if (kind == AppKind::appFolder) {
        const std::optional<std::string> installedAt =
            icon->starts_with('/') ? originalPathOfTrashedItem(path) : std::nullopt;
        for (const std::string& file : appFolderIconFiles(path, *icon, installedAt))
            if (auto image = imageFile(file)) return {image, {}};
    }
    if (icon->starts_with('/')) return {imageFile(*icon), {}};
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
