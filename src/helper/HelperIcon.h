#pragma once
// The helper's tray icon: Plenwick's own icon from the icon theme ("tarnwell.Plenwick",
// the installed one, or the one built into the program when run from the build), in
// its own colours: a dark tile that stands out on a light panel, and bright rings on
// it that stand out on a dark one.

#include <QColor>
#include <QIcon>
#include <QImage>

namespace plenwick {

QIcon makeHelperIcon();
// The tray icon drawn at `size` pixels in the middle of a square panel of colour
// `panel` a few pixels larger, as a tray shows it.
QImage helperIconOnPanel(const QIcon& icon, const QColor& panel, int size);

} // namespace plenwick
