// The outline's kept fonts, elided texts and laid-out lines: drawn, they must give
// the very pixels QPainter::drawText gives, at any scale, in any face, clipped or not.

#include "outline/OutlineTextCache.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace plenwick::test {
namespace {

// What `paint` draws on a white image of 240 × 40 at `scale` pixels per point, in
// `direction` (a widget's painter is left to right).
QImage painted(qreal scale, const std::function<void(QPainter&)>& paint,
               Qt::LayoutDirection direction = Qt::LeftToRight) {
    // The image holds 240 × 40 points at `scale` device pixels each, so 1.5 gives 360 × 60 pixels.
    // Because the device pixel ratio is set, every case's rectangle stays in points at every
    // scale.
    QImage image(QSize(240, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The image must be filled before drawing: the two paths are compared pixel for pixel, so the
    // background they draw on has to be the same known colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    // The pen is set here, outside `paint`, so the expected and drawn images use the same text
    // colour.
    painter.setPen(QColor(40, 40, 40));
    paint(painter);
    return image;
}

// Each case gives a text, the rectangle it is drawn in, and its horizontal alignment. The test
// adds vertical centring itself for drawText.
struct Case {
    QString text;
    QRect rect;
    Qt::Alignment horizontal;
};

TEST(OutlineTextCache, DrawsTheSamePixelsAsDrawText) {
    OutlineTextCache cache;
    const Case cases[] = {
        {QStringLiteral("report 2024.pdf"), QRect(4, 10, 200, 16), Qt::AlignLeft},
        {QStringLiteral("1.2 GB"), QRect(4, 10, 200, 15), Qt::AlignRight},
        {QStringLiteral("  spaced  "), QRect(4, 10, 200, 16), Qt::AlignRight},
        {QStringLiteral("שלום world مرحبا"), QRect(4, 10, 200, 16), Qt::AlignLeft},
        {QStringLiteral("a name far wider than its narrow box"), QRect(4, 12, 60, 9), Qt::AlignLeft},  // clipped
        {QStringLiteral("wider than the box"), QRect(4, 12, 40, 30), Qt::AlignRight},
        {QStringLiteral("tab\tand\nnew line\r"), QRect(4, 4, 200, 30), Qt::AlignLeft},  // drawText's own
        {QStringLiteral("café ﬁle 🎉"), QRect(0, 0, 240, 40), Qt::AlignLeft},
    };
    // These four style and weight pairs, each drawn with and without strike-out, give 8 faces.
    // With 7 cases that the cache lays out, that makes 8 × 7 = 56 kept lines by the end.
    const std::pair<ShellTextStyle, QFont::Weight> faces[] = {
        {ShellTextStyle::body, QFont::Normal}, {ShellTextStyle::body, QFont::DemiBold},
        {ShellTextStyle::callout, QFont::Normal}, {ShellTextStyle::subheadline, QFont::Normal}};
    const Qt::LayoutDirection directions[] = {Qt::LeftToRight, Qt::RightToLeft, Qt::LayoutDirectionAuto};
    // This covers 3 scales × 4 faces × 2 strike-outs × 3 directions × 8 cases, or 576
    // combinations. Each one is drawn twice by the cache.
    for (const qreal scale : {1.0, 2.0, 1.5})
        for (const auto& [style, weight] : faces)
            for (const bool strikeOut : {false, true})
                for (const Qt::LayoutDirection direction : directions)
                    for (const Case& c : cases) {
                        const OutlineTextCache::Face& face = cache.face(style, weight, strikeOut);
                        const auto expected = painted(
                            scale,
                            [&](QPainter& p) {
                                p.setFont(face.font);
                                // drawText gets the alignment with AlignVCenter added, while
                                // cache.draw gets only the horizontal flag. So the cache must
                                // centre vertically by itself to produce the same pixels.
                                p.drawText(c.rect, c.horizontal | Qt::AlignVCenter, c.text);
                            },
                            direction);
                        // Twice: laid out, then from what was kept.
                        for (int pass = 0; pass < 2; ++pass) {
                            const auto drawn = painted(
                                scale,
                                [&](QPainter& p) {
                                    p.setFont(face.font);
                                    cache.draw(p, face, c.rect, c.horizontal, c.text);
                                },
                                direction);
                            // The failure message names every loop variable, so a mismatch can be
                            // traced to one exact combination.
                            EXPECT_EQ(drawn, expected) << c.text.toStdString() << " at " << scale << " in style "
                                                       << int(style) << " weight " << int(weight) << " struck "
                                                       << strikeOut << " direction " << int(direction) << " pass "
                                                       << pass;
                        }
                    }
    // Each text drawn left to right was laid out once per face, at every scale (the
    // one with control characters is left to drawText).
    EXPECT_EQ(cache.keptLines(), 4 * 2 * (std::size(cases) - 1));
}

TEST(OutlineTextCache, ElidesAsTheFontMetrics) {
    OutlineTextCache cache;
    const OutlineTextCache::Face& face = cache.face(ShellTextStyle::body);
    const QString name = QStringLiteral("a rather long file name that will not fit.tar.gz");
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideMiddle, Qt::ElideLeft})
        for (const int width : {0, 1, 40, 120, 2000}) {
            // The first call elides and keeps the result; the second is answered from what was
            // kept. Both must equal QFontMetrics::elidedText, including widths 0 and 1, where none
            // of the name fits.
            EXPECT_EQ(cache.elided(face, name, mode, width), face.metrics.elidedText(name, mode, width));
            EXPECT_EQ(cache.elided(face, name, mode, width), face.metrics.elidedText(name, mode, width));
        }
    // The same text in another face is elided in that face's metrics.
    const OutlineTextCache::Face& bold = cache.face(ShellTextStyle::body, QFont::DemiBold);
    // Here the name, mode and width match an entry kept for the regular face. The result must
    // still be the bold face's elision, so kept entries are told apart by face.
    EXPECT_EQ(cache.elided(bold, name, Qt::ElideMiddle, 120), bold.metrics.elidedText(name, Qt::ElideMiddle, 120));
}

TEST(OutlineTextCache, KeepsAtMostItsLimitsThenStartsAgain) {
    OutlineTextCache cache;
    const OutlineTextCache::Face& face = cache.face(ShellTextStyle::callout);
    // Only the counts are checked, so the 10 × 10 image is never compared and need not be filled.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(face.font);
    const auto elide = [&](const QString& text) { cache.elided(face, text, Qt::ElideRight, 50); };
    const auto draw = [&](const QString& text) { cache.draw(painter, face, QRect(0, 0, 10, 10), Qt::AlignRight, text); };
    // The numbers "0", "1" and so on are distinct texts, so each call adds one entry and leaves
    // each store one short of its limit.
    for (int i = 0; i < OutlineTextCache::kMaxElided - 1; ++i) elide(QString::number(i));
    for (int i = 0; i < OutlineTextCache::kMaxLines - 1; ++i) draw(QString::number(i));
    EXPECT_EQ(cache.keptElided(), OutlineTextCache::kMaxElided - 1);
    EXPECT_EQ(cache.keptLines(), OutlineTextCache::kMaxLines - 1);
    elide(QStringLiteral("at"));
    draw(QStringLiteral("at"));
    EXPECT_EQ(cache.keptElided(), OutlineTextCache::kMaxElided);
    EXPECT_EQ(cache.keptLines(), OutlineTextCache::kMaxLines);
    // Asking again for a kept one keeps the rest.
    elide(QStringLiteral("at"));
    draw(QStringLiteral("at"));
    EXPECT_EQ(cache.keptElided(), OutlineTextCache::kMaxElided);
    EXPECT_EQ(cache.keptLines(), OutlineTextCache::kMaxLines);
    // A new text arriving when a store is already at its limit empties the store. The store then
    // keeps only that text, so each count drops to 1.
    elide(QStringLiteral("above"));
    draw(QStringLiteral("above"));
    EXPECT_EQ(cache.keptElided(), 1);
    EXPECT_EQ(cache.keptLines(), 1);
}

TEST(OutlineTextCache, FollowsTheApplicationFont) {
    const QFont original = QApplication::font();
    OutlineTextCache cache;
    const int before = cache.face(ShellTextStyle::body).font.weight();
    cache.elided(cache.face(ShellTextStyle::body), QStringLiteral("name"), Qt::ElideRight, 50);
    ASSERT_EQ(cache.keptElided(), 1);
    QFont other = original;
    other.setFamily(QStringLiteral("DejaVu Serif"));
    // Changing the application font must make the next face() call rebuild the face. It must also
    // drop the kept elisions, which were measured in the old font.
    QApplication::setFont(other);
    const OutlineTextCache::Face& face = cache.face(ShellTextStyle::body);
    EXPECT_EQ(face.font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(face.font.weight(), before);
    EXPECT_EQ(face.font.pixelSize(), shellTextPixelSize(ShellTextStyle::body));
    EXPECT_EQ(cache.keptElided(), 0);
    // Restoring the font keeps later tests unaffected, and the final check shows the cache follows
    // the font back.
    QApplication::setFont(original);
    EXPECT_NE(cache.face(ShellTextStyle::body).font.family(), QStringLiteral("DejaVu Serif"));
}

} // namespace
} // namespace plenwick::test
