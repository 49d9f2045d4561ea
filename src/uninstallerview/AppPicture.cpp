#include "uninstallerview/AppPicture.h"

#include "platform/TrashInfo.h"
#include "shell/IconThemeFiles.h"

#include "base/PathNames.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "apps/AppFolderApp.h"
#include "apps/AppKinds.h"
#include "apps/BundleApp.h"

#include <QApplication>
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

constexpr PixelSize pictureBound{maxAppPictureSide, maxAppPictureSide};

IconDecodeOutcome decodedFiles(std::vector<std::string> files) {
    return IconDecoderClient::shared().decode({pictureBound, std::move(files), std::nullopt, {}});
}

AppPicture pictureOf(IconDecodeOutcome outcome) { return {std::move(outcome.image), {}, outcome.cost}; }

// A bundle-style folder's own image: the file its Info.plist names, bare, ".png" or ".svg".
AppPicture bundleFolderPicture(const std::string& folder) {
    const auto info = readInfoPlist(folder);
    const std::string* name = info ? plistString(*info, "CFBundleIconFile") : nullptr;
    if (!name || name->empty() || name->find('/') != std::string::npos) return {};
    const std::string resources = appendingPathComponent(folder, "Contents/Resources");
    std::vector<std::string> files;
    for (const char* suffix : {"", ".png", ".svg"}) files.push_back(appendingPathComponent(resources, *name + suffix));
    return pictureOf(decodedFiles(std::move(files)));
}

// A theme icon's name: decoded from the files it has outside the system's folders;
// else left to the theme, when it is sure there are none.
AppPicture themePicture(const std::string& name, const std::vector<std::string>& iconFolders) {
    ThemeIconFiles files = themeIconFilesOutsideSystem(name, iconFolders);
    if (!files.files.empty()) return pictureOf(decodedFiles(std::move(files.files)));
    if (files.unknown) return {};
    return {std::nullopt, name, std::nullopt};
}

// The picture of an AppImage, an app folder or a desktop entry, by its entry's Icon.
AppPicture linuxAppPicture(const std::string& path, AppPictureHeld held, const std::vector<std::string>& iconFolders) {
    const std::optional<std::string> icon = appEntryIcon(path);
    // An app that holds its icon has that one, whether it decodes or not.
    if (held == AppPictureHeld::inImage) {
        IconDecodeOutcome outcome = IconDecoderClient::shared().decode({pictureBound, {}, path, icon.value_or("")});
        if (!outcome.foundNothing) return pictureOf(std::move(outcome));
    }
    if (!icon) return {};
    std::vector<std::string> files;
    // An app folder's own file; one in the Trash names it where it was installed.
    if (held == AppPictureHeld::inFolder) {
        const std::optional<std::string> installedAt =
            icon->starts_with('/') ? originalPathOfTrashedItem(path) : std::nullopt;
        files = appFolderIconFiles(path, *icon, installedAt);
    }
    if (icon->starts_with('/')) files.push_back(*icon);
    if (!files.empty()) {
        IconDecodeOutcome outcome = decodedFiles(std::move(files));
        if (!outcome.foundNothing || icon->starts_with('/')) return pictureOf(std::move(outcome));
    }
    return themePicture(*icon, iconFolders);
}

} // namespace

QIcon genericApplicationIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon) : themed;
}

AppPicture appPicture(const std::vector<std::string>& candidates, const std::vector<std::string>& iconFolders) {
    for (const std::string& path : candidates) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        const std::optional<AppKind> kind = appKindAt(path);
        const AppPictureHeld held = kind ? appKindRow(*kind).picture : AppPictureHeld::byEntry;
        if (held == AppPictureHeld::byBundle) return bundleFolderPicture(path);
        return linuxAppPicture(path, held, iconFolders);
    }
    return {};
}

AppPicture appPicture(const std::vector<std::string>& candidates) { return appPicture(candidates, iconSearchFolders()); }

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

QIcon appIcon(const std::optional<QImage>& image) { return appIcon(AppPicture{image, {}, std::nullopt}); }

void loadAppIcon(QObject* owner, std::vector<std::string> candidates, std::function<void(QIcon)> deliver) {
    runInBackground(
        imageReaders(), owner,
        [candidates = std::move(candidates), folders = iconSearchFolders()] { return appPicture(candidates, folders); },
        [deliver](AppPicture picture) { deliver(appIcon(picture)); },
        [deliver](std::exception_ptr) { deliver(genericApplicationIcon()); });
}

} // namespace plenwick
