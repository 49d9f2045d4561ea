/*
 * Draws a startup item's 32-point picture by trying its sources in a fixed order. The constructor
 * keeps the entry's Icon= value only when it is an absolute path or a bare theme name. It keeps
 * the app path only when it is a regular file. It also connects to the shared icon reader's and
 * file icon cache's signals, so an answer that comes in later repaints the widget. picture() asks
 * the shared reader on each call, and paintEvent draws what it picks; the last choice is a section
 * symbol on a soft tile.
 */
#include "startupview/StartupItemIcon.h"

#include "shell/AppIcon.h"
#include "shell/FileIconCache.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QPainter>

#include <sys/stat.h>

namespace plenwick {

namespace {
constexpr int side = 32;
// Longer than any icon's name.
constexpr std::size_t maxIconNameLength = 255;
} // namespace

std::optional<QString> StartupItemIcon::themeIconName(const std::string& icon) {
    // Rejects an empty or overlong name, "." and "..", and any name holding a slash, backslash or
    // NUL byte. The string_view is built with length 3 so that the NUL is part of the set; a plain
    // literal would stop at it.
    if (icon.empty() || icon.size() > maxIconNameLength || icon == "." || icon == ".." ||
        icon.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
    const QString name = QString::fromStdString(icon);
    // A round trip that changes the bytes means they were not valid UTF-8, since bad sequences
    // come back as replacement characters. A lone Latin-1 byte such as 0xE9, for example, gives
    // nullopt.
    if (name.toStdString() != icon) return std::nullopt; // not UTF-8
    return name;
}

StartupItemIcon::StartupItemIcon(const StartupItem& item, QWidget* parent)
    : QWidget(parent), section_(item.section()), programMissing_(item.programMissing) {
    setFixedSize(side, side);
    // Any other value leaves icon_ empty, so answer() gives an empty answer at once and the widget
    // never waits on the reader.
    if (item.icon && !item.icon->empty() && (item.icon->front() == '/' || themeIconName(*item.icon))) {
        icon_ = *item.icon;
        // The signal fires for every icon the reader finishes. Only a match with this widget's own
        // value repaints it.
        connect(&StartupIconFiles::shared(), &StartupIconFiles::answered, this, [this](const QByteArray& icon) {
            if (icon.toStdString() == *icon_) update();
        });
    }
    // An app folder's file icon is a folder's: it stands for no app.
    struct stat st {};
    // stat follows symlinks. A folder fails S_ISREG, which leaves appPath_ unset and rules out
    // Picture::appFile.
    if (item.appURL && stat(item.appURL->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        appPath_ = *item.appURL;
        // The app's own icon may arrive later from the background lookup.
        connect(&FileIconCache::shared(), &FileIconCache::iconReady, this, [this](const QByteArray& path) {
            if (appPath_ && path.toStdString() == *appPath_) update();
        });
    }
}

Symbol StartupItemIcon::symbol(StartupItem::Section section) {
    switch (section) {
    case StartupItem::Section::openAtLogin: return Symbol::appDashed;
    case StartupItem::Section::systemServices: return Symbol::gearshape2Fill;
    case StartupItem::Section::yourServices:
    case StartupItem::Section::forAllUsers: break;
    }
    // The two remaining sections share the terminal symbol. A value outside the enumerators also
    // lands here.
    return Symbol::terminalFill;
}

std::optional<StartupIconAnswer> StartupItemIcon::answer() const {
    // With no usable Icon= value the answer is empty and ready at once, so picture() moves
    // straight on to the app file or the symbol.
    if (!icon_) return StartupIconAnswer{};
    // The first ask starts a background read and returns nullopt. Later asks return the stored
    // answer until the reader's count limit clears its store.
    return StartupIconFiles::shared().answer(*icon_);
}

const QIcon& StartupItemIcon::themeIcon() const {
    // The icon is built on first use and kept. It is reached only with icon_ set, because a
    // systemTheme answer comes only from a read.
    if (!themeIcon_) {
        // Plenwick's own icon is built into the program too, for a copy run from its build folder.
        const QString name = QString::fromStdString(*icon_);
        themeIcon_ = name == QLatin1String("tarnwell.Plenwick") ? applicationIcon() : QIcon::fromTheme(name);
    }
    return *themeIcon_;
}

// Preference order is a decoded file, then the theme icon, then the app's file icon, then the
// symbol. The theme icon is used only when the name was found in system folders alone and the
// theme can draw it. A system name the theme lacks falls through, e.g. to the symbol when there is
// no app file.
StartupItemIcon::Picture StartupItemIcon::picture() const {
    const std::optional<StartupIconAnswer> read = answer();
    if (!read) return Picture::pending;
    if (read->image) return Picture::iconFile;
    if (read->systemTheme && !themeIcon().isNull()) return Picture::themeIcon;
    if (appPath_) return Picture::appFile;
    return Picture::symbol;
}

void StartupItemIcon::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void StartupItemIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity_);
    const QRectF box(0, 0, side, side);
    switch (picture()) {
    // Nothing is drawn while the read is pending; the answered signal triggers the repaint.
    case Picture::pending: return;
    case Picture::themeIcon: paintShellIcon(p, themeIcon(), box); return;
    case Picture::iconFile: {
        const QImage image = *answer()->image;
        // Scales the image to fit the box and centres it: a 64×32 image shows as 32×16, drawn at
        // (0, 8).
        const QSizeF shown = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), image);
        return;
    }
    case Picture::appFile: paintShellIcon(p, fileIcon(*appPath_, false, "appimage"), box); return;
    case Picture::symbol: break;
    }
    const QColor secondary = shellSecondaryColor(palette());
    p.setPen(Qt::NoPen);
    p.setBrush(shellWithOpacity(secondary, 0.12));
    p.drawRoundedRect(box, 8, 8);
    // The tile turns orange when what the item starts is missing; this is the same flag that adds
    // the "missing" badge.
    const QColor tint = programMissing_ ? shellOrangeColor(shellAppearance(palette())) : secondary;
    const qreal glyph = 18;
    // The 18-point glyph is centred, offset by (32 − 18) / 2 = 7 on each axis.
    drawSymbol(p, symbol(section_), QRectF((side - glyph) / 2, (side - glyph) / 2, glyph, glyph), tint);
}

} // namespace plenwick
