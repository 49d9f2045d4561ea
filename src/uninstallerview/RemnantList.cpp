/*
 * Shows the session's leftovers as a scroll area of per-kind sections, each a header above a
 * rounded card of RemnantRow widgets. rebuild() throws away the whole content widget and builds it
 * again from uninstallerview::sections, keeping pointers to the new rows and headers.
 * updateSelection() only re-ticks the existing rows from the session's selection. A row's tick
 * never changes by itself: it calls the session's toggle for its url, and updateSelection copies
 * the session's answer back.
 */
#include "uninstallerview/RemnantList.h"

#include "uninstallerview/RemnantRow.h"
#include "uninstallerview/UninstallerPresentation.h"
#include "uninstallerview/UninstallerSymbols.h"

#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace plenwick {

namespace {

constexpr int inset = 10;

// The rows of one section on a rounded card.
class SectionCard final : public QWidget {
public:
    explicit SectionCard(QWidget* parent) : QWidget(parent) {}

protected:
    // Fills the whole widget with the card colour for the current appearance, as a rectangle with
    // 8-pixel corners.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, shellCardFillColor(shellAppearance(*this)));
    }
};

// The header is exactly one row tall, so listHeight can count it as one more row. The icon and
// title are bottom-aligned with a deeper top margin (8 against 4), so the header sits close to its
// card.
QWidget* sectionHeader(Remnant::Kind kind, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setFixedHeight(RemnantRow::rowHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(inset, 8, inset, 4);
    row->setSpacing(6);
    auto* icon = new QLabel(header);
    const int side = 14;
    icon->setPixmap(symbolIcon(remnantKindSymbol(kind), shellSecondaryColor(header->palette()))
                        .pixmap(QSize(side, side), header->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignBottom);
    auto* title = new ShellText(QString::fromUtf8(Remnant::title(kind)), header);
    title->setTextStyle(ShellTextStyle::headline);
    title->setTone(ShellText::Tone::secondary);
    title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    row->addWidget(title, 1);
    return header;
}

} // namespace

RemnantList::RemnantList(UninstallSession& session, QWidget* parent) : QScrollArea(parent), session_(session) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuild();
}

void RemnantList::rebuild() {
    // These are cleared first because setWidget below deletes the previous content widget, and
    // every row and header inside it.
    rows_.clear();
    headers_.clear();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);

    std::size_t rowCount = 0;
    const auto sections = uninstallerview::sections(session_.remnants());
    for (const uninstallerview::Section& section : sections) {
        QWidget* header = sectionHeader(section.kind, content);
        headers_.push_back(header);
        column->addWidget(header);
        auto* card = new SectionCard(content);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const Remnant& remnant : section.remnants) {
            const std::string url = remnant.url;
            // The row's initial tick comes from the session's selection. The callback captures the
            // url by value and the session by address, so it does not reach into the row's own
            // copy of the Remnant.
            auto* row = new RemnantRow(remnant, session_.selected().count(url) > 0,
                                       [session = &session_, url] { session->toggle(url); }, card);
            rows_.push_back(row);
            rows->addWidget(row);
            ++rowCount;
        }
        column->addWidget(card);
    }
    column->addStretch(1);
    setWidget(content);
    // The height comes from the counts, not from the layout. For example, 2 sections with 5 rows
    // give 34 × 7 + 20 = 258 pixels.
    setFixedHeight(uninstallerview::listHeight(sections.size(), rowCount));
    viewport()->setAutoFillBackground(false);
}

void RemnantList::updateSelection() {
    for (RemnantRow* row : rows_) row->setSelected(session_.selected().count(row->remnant().url) > 0);
}

} // namespace plenwick
