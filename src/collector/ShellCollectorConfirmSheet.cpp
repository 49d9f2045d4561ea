/*
 * Builds the modal sheet that confirms moving the collector's items to the Trash. It has a header
 * with a red bin disc, the title and subtitle, a list of rows made as they scroll into view, a
 * total line, and Cancel and Move to Trash buttons. The header and total line keep a reference to
 * the sheet and read its title, subtitle and total when they paint. refresh therefore recomputes
 * the total and the row factory and then updates them. setContent replaces every input and calls
 * refresh. accept and reject each take effect only for the first answer.
 */
#include "collector/ShellCollectorConfirmSheet.h"

#include "collector/CollectorPaint.h"
#include "collector/CollectorRowList.h"
#include "collector/CollectorTexts.h"
#include "shell/Divider.h"
#include "shell/FileIconCache.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellProminentButton.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace plenwick {

namespace {

// This is the icon size in the list's rows, not in the header.
constexpr int kIconSize = 26;

// The white bin on a red disc, the title and the subtitle.
class SheetHeader final : public QWidget {
public:
    explicit SheetHeader(const ShellCollectorConfirmSheet& sheet) : QWidget(nullptr), sheet_(sheet) {}

    // The text column starts at 74 (a 20 margin, the 40 disc and a 14 gap) and ends 20 before the
    // right edge. The height is the larger of the disc and the two text blocks, plus 20 above and
    // 20 below.
    int heightFor(int width) const {
        const QRect text = textRect(width);
        const QFontMetrics title(titleFont()), subtitle(shellFont(ShellTextStyle::body));
        // The 1000-point-tall rectangle lets the subtitle wrap over as many lines as it needs at
        // that width.
        const int subtitleHeight =
            subtitle.boundingRect(QRect(0, 0, text.width(), 1000), Qt::TextWordWrap, sheet_.subtitle()).height();
        return std::max(40, title.height() + 4 + subtitleHeight) + 40;
    }
    // The sheet's width comes from here: its layout keeps it at its content's size.
    QSize sizeHint() const override { return QSize(ShellCollectorConfirmSheet::kWidth, heightFor(ShellCollectorConfirmSheet::kWidth)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(20, 20, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(shellDestructiveColor());
        p.drawEllipse(disc);
        // The symbol box is 20 by 20, sitting one point above the disc's centre.
        drawSymbol(p, Symbol::trashFill, disc.adjusted(10, 9, -10, -11), Qt::white);
        const QRect text = textRect(width());
        p.setFont(titleFont());
        p.setPen(shellPrimaryColor(palette()));
        const int titleHeight = QFontMetrics(p.font()).height();
        p.drawText(QRect(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   sheet_.title());
        p.setFont(shellFont(ShellTextStyle::body));
        p.setPen(shellSecondaryColor(palette()));
        p.drawText(QRect(text.left(), text.top() + titleHeight + 4, text.width(), text.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, sheet_.subtitle());
    }

private:
    static QFont titleFont() { return shellFont(ShellTextStyle::title3, QFont::DemiBold); }
    static QRect textRect(int width) { return QRect(20 + 40 + 14, 20, width - 20 - 40 - 14 - 20, 1000); }
    const ShellCollectorConfirmSheet& sheet_;
};

class TotalLine final : public QWidget {
public:
    explicit TotalLine(const ShellCollectorConfirmSheet& sheet) : sheet_(sheet) {
        // The height is the widget font's line plus 10 points above and 10 below, matching the
        // inset used in paintEvent.
        setFixedHeight(QFontMetrics(font()).height() + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont bold = shellFont(ShellTextStyle::body, QFont::DemiBold);
        p.setFont(bold);
        p.setPen(shellPrimaryColor(palette()));
        const QRect inside = rect().adjusted(20, 10, -20, -10);
        p.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Total"));
        // The figure is drawn in the same rectangle as "Total", right-aligned against it.
        p.drawText(inside, Qt::AlignRight | Qt::AlignVCenter, collectorFigureText(sheet_.total()));
    }

private:
    const ShellCollectorConfirmSheet& sheet_;
};

} // namespace

ShellCollectorConfirmSheet::ShellCollectorConfirmSheet(std::vector<NodeRef> items, CollectorLeftovers leftovers,
                                                       QWidget* parent)
    : QDialog(parent), items_(std::move(items)), leftovers_(std::move(leftovers)) {
    setObjectName(QStringLiteral("CollectorConfirmSheet"));
    // Window modality blocks input only to the parent window and its ancestors, not to the whole
    // application.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Move to Trash"));
    // The width is fixed here, and SetFixedSize below makes the height follow the content, so
    // setting a child's fixed height resizes the sheet.
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new SheetHeader(*this);
    // The header is made without a parent, then given the sheet as parent so that it is deleted
    // with the sheet.
    header->setParent(this);
    header_ = header;
    layout->addWidget(header_);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    list_ = new CollectorRowList(kRowHeight, 6, this);
    layout->addWidget(list_);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    totalLine_ = new TotalLine(*this);
    totalLine_->setParent(this);
    layout->addWidget(totalLine_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 4, 20, 20);
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel never takes the default role, so Return goes to the confirm button.
    cancelButton_->setAutoDefault(false);
    confirmButton_ = new QPushButton(QStringLiteral("Move to Trash"), this);
    confirmButton_->setDefault(true);
    // The confirm button is sized first, to Cancel's natural height plus 4. Cancel is then given
    // that height, so both buttons match.
    makeShellProminent(confirmButton_, shellDestructiveColor(), cancelButton_->sizeHint().height() + 4);
    cancelButton_->setFixedHeight(confirmButton_->height());
    buttons->addWidget(cancelButton_);
    buttons->addWidget(confirmButton_);
    layout->addLayout(buttons);

    connect(cancelButton_, &QPushButton::clicked, this, &ShellCollectorConfirmSheet::reject);
    connect(confirmButton_, &QPushButton::clicked, this, &ShellCollectorConfirmSheet::accept);
    // This fills the list and total for the items given to the constructor.
    refresh();
}

void ShellCollectorConfirmSheet::setContent(std::vector<NodeRef> items, CollectorLeftovers leftovers,
                                            CollectorKeptBytes kept,
                                            std::shared_ptr<const VolumeNameMap> volumeNames) {
    items_ = std::move(items);
    leftovers_ = std::move(leftovers);
    kept_ = std::move(kept);
    volumeNames_ = std::move(volumeNames);
    refresh();
}


// Each item counts as one, plus every remnant in every leftover entry.
std::int64_t ShellCollectorConfirmSheet::itemCount() const { return collectorConfirmItemCount(items_, leftovers_); }

QString ShellCollectorConfirmSheet::title() const { return collectorConfirmTitle(itemCount()); }

QString ShellCollectorConfirmSheet::subtitle() const { return collectorConfirmSubtitle(total()); }

QString ShellCollectorConfirmSheet::rowSubtitle(const FileNode& item) const {
    // Leftovers are keyed by a NodeRef made from the item, while kept bytes are keyed by the raw
    // pointer.
    const auto it = leftovers_.find(retainNode(const_cast<FileNode*>(&item)));
    const auto kept = kept_.find(&item);
    return collectorRowSubtitle(item, it == leftovers_.end() ? 0 : it->second.size(),
                                kept == kept_.end() ? 0 : kept->second);
}

void ShellCollectorConfirmSheet::refresh() {
    // The total is computed once per refresh. The subtitle and the total line read it at paint
    // time.
    total_ = collectorTotalFigure(items_, leftovers_, kept_);
    // Rows are made as they come into view.
    list_->setRows(items_, [this](const NodeRef& item) {
        CollectorRowList::Row row;
        // The name, subtitle and size text are computed once, when the row is made, and captured,
        // so painting does no lookups.
        row.paint = [this, item, name = QString::fromStdString(displayName(*item, *volumeNames_)),
                     subtitle = rowSubtitle(*item),
                     size = collectorFigureText(collectorItemFigure(*item, leftovers_))](QPainter& p, const QRectF& rect,
                                                                                        bool) {
            p.save();
            const qreal midY = rect.center().y();
            paintShellIcon(p, fileIconForNode(*item), QRectF(rect.left() + 20, midY - kIconSize / 2.0, kIconSize, kIconSize));
            const QFont body = shellFont(ShellTextStyle::body);
            const QFont caption = collectorFont(CollectorFont::caption);
            const QFontMetricsF bodyMetrics(body), captionMetrics(caption);
            const qreal sizeWidth = bodyMetrics.horizontalAdvance(size) + 1;
            const qreal right = rect.right() - 20;
            const qreal x = rect.left() + 20 + kIconSize + 10;
            // The name column takes whatever is left between the icon and the size, less a
            // 12-point gap, and never goes below zero.
            const qreal textWidth = std::max<qreal>(0, right - sizeWidth - 12 - x);
            // The name and caption lines, with one point between them, are centred together on the
            // row.
            const qreal top = midY - (bodyMetrics.height() + 1 + captionMetrics.height()) / 2;
            p.setFont(body);
            p.setPen(shellPrimaryColor(palette()));
            p.drawText(QRectF(x, top, textWidth, bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       bodyMetrics.elidedText(name, Qt::ElideRight, textWidth));
            p.drawText(QRectF(right - sizeWidth, rect.top(), sizeWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                       size);
            p.setFont(caption);
            p.setPen(shellSecondaryColor(palette()));
            p.drawText(QRectF(x, top + bodyMetrics.height() + 1, textWidth, captionMetrics.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(subtitle, Qt::ElideMiddle, textWidth));
            p.restore();
        };
        return row;
    });
    list_->setFixedHeight(collectorConfirmListHeight(items_.size()));
    // The header's height is recomputed because the subtitle, and so its wrapping, depends on the
    // new total.
    header_->setFixedHeight(static_cast<SheetHeader*>(header_)->heightFor(kWidth));
    // The header and total line are repainted so they show the new title, subtitle and total.
    header_->update();
    totalLine_->update();
}

void ShellCollectorConfirmSheet::keyPressEvent(QKeyEvent* event) {
    // Only Return or Enter without modifiers is taken here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // A held key's repeats confirm nothing: only a fresh press moves items to the Trash.
        if (!event->isAutoRepeat()) confirmButton_->click();
        return;
    }
    // Other keys go to QDialog, where Escape rejects the sheet.
    QDialog::keyPressEvent(event);
}

void ShellCollectorConfirmSheet::accept() {
    // A second answer, such as a click after Return, does nothing, so the dialog finishes only
    // once.
    if (std::exchange(answered_, true)) return;
    QDialog::accept();
}

void ShellCollectorConfirmSheet::reject() {
    if (std::exchange(answered_, true)) return;
    QDialog::reject();
}

} // namespace plenwick
