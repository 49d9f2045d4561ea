#pragma once
// The picture of an app: for a bundle-style folder the image its Info.plist names
// (CFBundleIconFile in Contents/Resources); for an AppImage the icon in its image; for
// an app folder or a desktop entry the file its entry's Icon names (a path, or a file
// at the folder's top), else that theme icon; else the desktop's generic application
// icon. The app may be anybody's (one just trashed, say): its picture is decoded by the
// icon decoder, in a process of its own under limits, and so is a theme icon it names
// that lies outside the system's folders. Only a theme icon the system's folders
// alone hold is drawn here.

#include "icondecoder/IconDecoderClient.h"

#include <QIcon>
#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace plenwick {

// The side an app's picture is decoded at, at most: it is shown at 52 points, a few
// hundred pixels on a dense screen.
constexpr int maxAppPictureSide = 256;

// What an app's picture is made of: its image, else the name of a theme icon the
// system's folders draw.
struct AppPicture {
    std::optional<QImage> image;
    std::string themeIcon;
    // What the icon decoder's last run for it cost, when one ran.
    std::optional<IconDecodeCost> decoding;
};

// GUI thread.
QIcon genericApplicationIcon();
// The picture of the first candidate that exists; none when that one has none or
// none exists. `iconFolders` are the icon theme's folders (iconSearchFolders). Any
// thread but the GUI thread: it waits for the icon decoder.
AppPicture appPicture(const std::vector<std::string>& candidates, const std::vector<std::string>& iconFolders);
// The same with the icon theme's folders of the moment. GUI thread (tests and benchmarks).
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
