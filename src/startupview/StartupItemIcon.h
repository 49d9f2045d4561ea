#pragma once
// An item's picture, 32 × 32: the icon its entry names (else its app's entry's), an
// absolute Icon= path or a theme icon's name, decoded in the background by the icon
// decoder unless only the system's icon folders hold it (then the theme draws it);
// else an app's own file icon when the app is a file; else a symbol for its section on
// a soft tile (orange when what it starts is gone). Nothing is drawn while the icon is
// read.

#include "startup/StartupItem.h"
#include "startupview/StartupIconFile.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <optional>

namespace plenwick {

enum class Symbol;

class StartupItemIcon final : public QWidget {
public:
    // What the picture is made of.
    enum class Picture { pending, themeIcon, iconFile, appFile, symbol };

    explicit StartupItemIcon(const StartupItem& item, QWidget* parent = nullptr);

    // The symbol drawn when no icon is shown.
    static Symbol symbol(StartupItem::Section section);
    // The theme icon name an Icon= value gives: a bare name, never a path nor one that
    // climbs out of the theme's folders.
    static std::optional<QString> themeIconName(const std::string& icon);
    Picture picture() const;
    bool showsAppIcon() const { return picture() != Picture::symbol; }
    // The picture's opacity (1 at first): dimmed for an item that is off.
    void setOpacity(double opacity);
    double opacity() const noexcept { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The entry's icon once read; none while it is read.
    std::optional<StartupIconAnswer> answer() const;
    // The theme's icon for the entry's Icon= name, made when first drawn.
    const QIcon& themeIcon() const;

    StartupItem::Section section_;
    bool programMissing_;
    std::optional<std::string> icon_;    // an absolute Icon= path or a theme icon's name
    mutable std::optional<QIcon> themeIcon_;
    std::optional<std::string> appPath_; // set when the app exists and is a file
    double opacity_ = 1;
};

} // namespace plenwick
