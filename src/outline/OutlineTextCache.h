#pragma once
// The fonts, elided texts and laid-out lines the outline's cells paint with, kept
// between paints. A font made afresh loads its engine again on first measure, and
// eliding or drawing a text shapes it whole: on a full list that costs more than
// painting the rows. All are made again once the application's font changes.

#include "shell/ShellStyle.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace plenwick {

class OutlineTextCache {
public:
    struct Face {
        QFont font;
        QFontMetrics metrics;
        int height;  // metrics.height()
    };

    // The shell's font of `style` in `weight`, struck out or not; the reference stays
    // valid until the application's font changes.
    const Face& face(ShellTextStyle style, QFont::Weight weight = QFont::Normal, bool strikeOut = false);
    // `text` elided to `width` in `face`'s font, as QFontMetrics::elidedText does.
    QString elided(const Face& face, const QString& text, Qt::TextElideMode mode, int width);

    // Draws `text` in `face` (the painter's font) into `rect`, aligned vertically
    // centred and left or right, exactly as QPainter::drawText(rect, flags, text) does;
    // a text it lays out differently (line breaks, tabs, other control characters) is
    // drawn by it.
    void draw(QPainter& painter, const Face& face, const QRect& rect, Qt::Alignment horizontal, const QString& text);

    // How many elided texts and laid-out lines are kept.
    qsizetype keptElided() const { return elided_.size(); }
    qsizetype keptLines() const { return lines_.size(); }

    // The texts and lines kept at most; past it they are all dropped. A paint needs a
    // screenful (some hundred texts); a laid-out line costs more to drop than a text,
    // and dropping them all must stay well inside a frame.
    static constexpr qsizetype kMaxElided = 4096;
    static constexpr qsizetype kMaxLines = 512;

private:
    struct FaceKey {
        ShellTextStyle style;
        QFont::Weight weight;
        bool strikeOut;
        bool operator==(const FaceKey&) const = default;
    };
    struct ElidedKey {
        const Face* face;
        Qt::TextElideMode mode;
        int width;
        QString text;
        bool operator==(const ElidedKey&) const = default;
    };
    friend size_t qHash(const ElidedKey& key, size_t seed) {
        return qHashMulti(seed, quintptr(key.face), int(key.mode), key.width, key.text);
    }
    struct LineKey {
        const Face* face;
        Qt::LayoutDirection direction;
        QString text;
        bool operator==(const LineKey&) const = default;
    };
    friend size_t qHash(const LineKey& key, size_t seed) {
        return qHashMulti(seed, quintptr(key.face), int(key.direction), key.text);
    }
    // One line of text laid out as QPainter::drawText lays it out.
    struct Line {
        std::shared_ptr<QTextLayout> layout;  // shared: QHash copies its values
        qreal height = 0;      // from the top of the layout to the line's bottom
        qreal width = 0;       // the line's natural width
        qreal advance = 0;     // its horizontal advance
    };
    const Line& line(QPainter& painter, const Face& face, const QString& text);

    void dropWhenFontChanged();

    QFont base_;
    bool haveBase_ = false;
    std::vector<std::pair<FaceKey, std::unique_ptr<Face>>> faces_;
    QHash<ElidedKey, QString> elided_;
    QHash<LineKey, Line> lines_;
};

} // namespace plenwick
