#pragma once
// The picture of an app: for a bundle-style folder the image its Info.plist names
// (CFBundleIconFile in Contents/Resources, in a format Qt reads); for an AppImage the
// icon in its image; for an app folder or a desktop entry the file its entry's Icon
// names (a path, or a file at the folder's top), else that theme icon; else the
// desktop's generic application icon. The app may be anybody's (one just trashed,
// say), so its image is read off the GUI thread, only from a regular file within a
// size cap, without blocking, and decoded only when its header says it is small.

#include <QIcon>
#include <QImage>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace plenwick {

// Largest image file read; a larger one counts as no image.
constexpr std::size_t maxAppPictureFileSize = 16 * 1024 * 1024;
// The side an app's picture is decoded at, at most: it is shown at 52 points, a few
// hundred pixels on a dense screen.
constexpr int maxIconSide = 256;

// What an app's picture is made of: its image, else the name of a theme icon.
struct AppPicture {
    std::optional<QImage> image;
    std::string themeIcon;
};

// GUI thread.
QIcon genericApplicationIcon();
// A bundle-style folder's own image, or nothing. Any thread.
std::optional<QImage> bundleFolderImage(const std::string& folder);
// The picture of the first candidate that exists; none when that one has none or
// none exists. Any thread.
AppPicture appPicture(const std::vector<std::string>& candidates);
std::optional<QImage> appPictureImage(const std::vector<std::string>& candidates);
// The icon of a loaded picture: the image, else the theme's icon, else the generic
// icon. GUI thread.
QIcon appIcon(const AppPicture& picture);
QIcon appIcon(const std::optional<QImage>& image);
// Reads the candidates' image in the background and hands its icon to `deliver` on
// the GUI thread, unless `owner` is gone by then.
void loadAppIcon(QObject* owner, std::vector<std::string> candidates, std::function<void(QIcon)> deliver);

} // namespace plenwick
