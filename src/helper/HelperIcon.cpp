/*
 * Supplies the tray icon, which is the application icon, and renders an icon on a filled square
 * whose margin is a sixth of the size, at least 2 px.
 */
#include "helper/HelperIcon.h"

#include "shell/AppIcon.h"

#include <QPainter>

namespace plenwick {

QIcon makeHelperIcon() { return applicationIcon(); }

QImage helperIconOnPanel(const QIcon& icon, const QColor& panel, int size) {
    const int margin = std::max(2, size / 6);
    QImage image(size + 2 * margin, size + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(panel);
    QPainter painter(&image);
    icon.paint(&painter, QRect(margin, margin, size, size));
    painter.end();
    return image;
}

} // namespace plenwick
