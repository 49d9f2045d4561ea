/*
 * Builds the outline sidebar from three stacked bands: a header with the mode picker and the name
 * filter, a body, and a footer with a spinner and a status line. The body is a stacked layout that
 * shows either the "Nothing Scanned" placeholder or the list area. In the list area the table and
 * an overlay share one grid cell. The view model's changed signal reaches onChanged, which decides
 * whether the listing may have changed and passes a table change to apply. A full apply also
 * resets the picker, the page, the overlay and the footer. Showing the view activates the view
 * model, while hiding it on purpose or destroying it deactivates it.
 */
#include "outline/FileOutlineView.h"

#include "app/AppState.h"
#include "outline/OutlinePlaceholder.h"
#include "outline/OutlineTableView.h"
#include "shell/ActivitySpinner.h"
#include "shell/Divider.h"
#include "shell/ShellStyle.h"
#include "shell/ShellSegmentedPicker.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHideEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace plenwick {

namespace {

// The header uses these paddings on all sides, and the footer reuses the horizontal one.
constexpr int kHeaderHorizontalPadding = 10;
constexpr int kHeaderVerticalPadding = 8;
constexpr int kSearchFieldHeight = 22;
constexpr int kFooterHeight = 24;

} // namespace

// The search pause goes only to the view model.
FileOutlineView::FileOutlineView(AppState& state, QWidget* parent, std::chrono::milliseconds searchPause)
    : QWidget(parent), state_(state), viewModel_(state, searchPause) {
    setObjectName(QStringLiteral("FileOutlineView"));
    setAccessibleName(QStringLiteral("Outline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the mode picker above the name filter.
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(kHeaderHorizontalPadding, kHeaderVerticalPadding, kHeaderHorizontalPadding,
                                     kHeaderVerticalPadding);
    headerLayout->setSpacing(8);
    auto* picker = new ShellSegmentedPicker(header);
    const QString pickerHelp = QStringLiteral("Browse all folders, or list the largest files in the current folder");
    picker->setToolTip(pickerHelp);
    picker->setAccessibleName(QStringLiteral("Show"));
    // A click only tells the view model the new mode. The segments' check marks are set again in
    // apply from the view model's mode.
    folders_ = picker->addSegment(FileOutlineViewModel::modeTitle(OutlineMode::folders));
    largest_ = picker->addSegment(FileOutlineViewModel::modeTitle(OutlineMode::largest));
    connect(folders_, &QAbstractButton::clicked, this, [this] { viewModel_.setMode(OutlineMode::folders); });
    connect(largest_, &QAbstractButton::clicked, this, [this] { viewModel_.setMode(OutlineMode::largest); });
    headerLayout->addWidget(picker);

    search_ = new QLineEdit(header);
    search_->setPlaceholderText(QStringLiteral("Filter by Name"));
    search_->setAccessibleName(QStringLiteral("Filter by Name"));
    search_->setClearButtonEnabled(true);
    search_->setFixedHeight(kSearchFieldHeight);
    // The leading action holds only the magnifier icon, which paintSearchIcon colours now and
    // again on each palette change.
    searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    paintSearchIcon();
    connect(searchIcon_, &QAction::triggered, search_, [this] { search_->setFocus(Qt::OtherFocusReason); });
    // The field's buttons are read by what they do; Qt gives them no name.
    for (QToolButton* button : search_->findChildren<QToolButton*>()) {
        // The loop runs after the clear button is enabled and the icon action is added. Any button
        // not carrying the magnifier action is taken for the clear button.
        if (button->defaultAction() == searchIcon_)
            button->setAccessibleName(QStringLiteral("Filter by Name"));
        else
            button->setAccessibleName(QStringLiteral("Clear Filter"));
    }
    // Every edit, including a clear, hands the whole text to the view model as a std::string.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { viewModel_.setQuery(text.toStdString()); });
    headerLayout->addWidget(search_);
    column->addWidget(header);
    column->addWidget(new Divider(Qt::Horizontal, this));

    // The list area, or "Nothing Scanned" without a scan.
    auto* body = new QWidget(this);
    // The pages are the placeholder and the list area, and apply picks which one is current.
    pages_ = new QStackedLayout(body);
    nothingScanned_ = new OutlinePlaceholder(body);
    nothingScanned_->setContent([](QPainter& p, const QRectF& box, const QColor& color) {
        drawSymbol(p, Symbol::internalDrive, box, color);
    }, QStringLiteral("Nothing Scanned"));
    listArea_ = new QWidget(body);
    auto* stack = new QGridLayout(listArea_);
    stack->setContentsMargins(0, 0, 0, 0);
    // The coordinator's table and the overlay are both placed in grid cell 0,0, so the overlay
    // lies over the table.
    coordinator_ = std::make_unique<OutlineTableCoordinator>(state_, listArea_);
    stack->addWidget(&coordinator_->view(), 0, 0);
    overlay_ = new QWidget(listArea_);
    // The overlay lets mouse events through, so the table under it still gets clicks.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overlayLayout = new QGridLayout(overlay_);
    overlaySpinner_ = new ActivitySpinner(16, overlay_);
    overlayPlaceholder_ = new OutlinePlaceholder(overlay_);
    // The spinner and the placeholder share one cell, and apply shows at most one of them.
    overlayLayout->addWidget(overlaySpinner_, 0, 0, Qt::AlignCenter);
    overlayLayout->addWidget(overlayPlaceholder_, 0, 0);
    stack->addWidget(overlay_, 0, 0);
    pages_->addWidget(nothingScanned_);
    pages_->addWidget(listArea_);
    column->addWidget(body, 1);

    // Footer: a spinner while a newer list is computed, and the status line.
    footerDivider_ = new Divider(Qt::Horizontal, this);
    footer_ = new QWidget(this);
    footer_->setFixedHeight(kFooterHeight);
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(kHeaderHorizontalPadding, 0, kHeaderHorizontalPadding, 0);
    footerRow->setSpacing(6);
    footerSpinner_ = new ActivitySpinner(10, footer_);
    footerLine_ = new ShellText(QString(), footer_);
    footerLine_->setTextStyle(ShellTextStyle::caption);
    footerLine_->setTone(ShellText::Tone::secondary);
    footerLine_->setElideMode(Qt::ElideMiddle);
    footerLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // With the width policy set to Ignored, a long line does not widen the sidebar; it is elided
    // in the middle instead.
    footerLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    footerRow->addWidget(footerSpinner_);
    footerRow->addWidget(footerLine_, 1);
    column->addWidget(footerDivider_);
    column->addWidget(footer_);

    // The refresh comes after the connection, so the first look matches the state and no change in
    // between is lost.
    connect(&viewModel_, &FileOutlineViewModel::changed, this, &FileOutlineView::onChanged);
    refresh();
}

// The view model stops its work here even if no hide event came first.
FileOutlineView::~FileOutlineView() { viewModel_.setActive(false); }

QAbstractButton* FileOutlineView::modeButton(OutlineMode mode) const {
    return mode == OutlineMode::folders ? folders_ : largest_;
}

bool FileOutlineView::isShowingNothingScanned() const { return pages_->currentWidget() == nothingScanned_; }

// A hidden footer counts as empty, whatever its line still holds.
QString FileOutlineView::footerText() const { return footer_->isHidden() ? QString() : footerLine_->text(); }

void FileOutlineView::focusTable() { coordinator_->view().setFocus(Qt::OtherFocusReason); }

// Busy means the footer and its spinner are both shown.
bool FileOutlineView::isFooterBusy() const { return !footer_->isHidden() && !footerSpinner_->isHidden(); }

void FileOutlineView::paintSearchIcon() {
    searchIcon_->setIcon(symbolIcon(Symbol::magnifyingGlass, shellSecondaryColor(palette())));
}

void FileOutlineView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The magnifier is repainted so its colour follows the palette.
    if (event->type() == QEvent::PaletteChange) paintSearchIcon();
}

void FileOutlineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewModel_.setActive(true);
}

void FileOutlineView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window (or one moved to another desktop) hides its widgets
    // spontaneously; the sidebar is still there, and its walks go on.
    if (!event->spontaneous()) viewModel_.setActive(false);
}

// Suppose the changed fields are only the selection bit. Then listing is not hit, so only the
// coordinator is told, with selection set. A value of 0 comes from the view model itself and
// always leads to a full apply.
void FileOutlineView::onChanged(quint64 stateFields) {
    using F = AppState::Field;
    // The footer and the rows name the scope and the root by the volumes' names.
    constexpr quint64 listing = AppState::bit(F::root) | AppState::bit(F::focus) | AppState::bit(F::treeVersion) |
                                AppState::bit(F::volumeNames);
    OutlineTableChange change;
    // Each flag is true when its state bit is among the changed fields.
    change.tree = stateFields & AppState::bit(F::treeVersion);
    change.selection = stateFields & AppState::bit(F::selection);
    change.focus = stateFields & AppState::bit(F::focus);
    // The rows are redrawn for a change in colour mode, type filter, collector version or volume
    // names.
    change.rows = stateFields & (AppState::bit(F::colorMode) | AppState::bit(F::typeFilter) |
                                 AppState::bit(F::collectorVersion) | AppState::bit(F::volumeNames));
    // A hover, a selection or a colour leaves the lists as they are.
    apply(stateFields == 0 || (stateFields & listing), change);
}

void FileOutlineView::refresh() {
    OutlineTableChange change;
    change.rows = true;
    apply(true, change);
}

void FileOutlineView::apply(bool listingMayChange, OutlineTableChange change) {
    // In this case the picker, overlay and footer are left as they are. The table is updated only
    // while the state has a root.
    if (!listingMayChange) {
        if (state_.root()) coordinator_->update(change);
        return;
    }
    folders_->setChecked(viewModel_.mode() == OutlineMode::folders);
    largest_->setChecked(viewModel_.mode() == OutlineMode::largest);

    const std::optional<OutlineContent> content = viewModel_.outlineContent();
    // Without content, the placeholder page shows and the table is emptied.
    pages_->setCurrentWidget(content ? listArea_ : nothingScanned_);
    if (content) {
        // The pointer refers to the local content, so it is valid only during this update call.
        change.content = &*content;
        coordinator_->update(change);
    } else {
        coordinator_->clear();
    }

    // Without content there is never an overlay.
    const FileOutlineViewModel::Overlay overlay = content ? viewModel_.overlay() : FileOutlineViewModel::Overlay::none;
    overlay_->setVisible(overlay != FileOutlineViewModel::Overlay::none);
    overlaySpinner_->setVisible(overlay == FileOutlineViewModel::Overlay::spinner);
    overlayPlaceholder_->setVisible(overlay == FileOutlineViewModel::Overlay::noSearchResults ||
                                    overlay == FileOutlineViewModel::Overlay::noFiles);
    // The placeholder's text is set again on each full apply, so the query it shows stays current.
    if (overlay == FileOutlineViewModel::Overlay::noSearchResults) {
        overlayPlaceholder_->setContent([](QPainter& p, const QRectF& box, const QColor& color) {
            drawSymbol(p, Symbol::magnifyingGlass, box, color);
        }, QStringLiteral("No Results for “") + QString::fromStdString(viewModel_.query()) + QStringLiteral("”"),
           QStringLiteral("Check the spelling or try a new search."));
    } else if (overlay == FileOutlineViewModel::Overlay::noFiles) {
        overlayPlaceholder_->setContent([](QPainter& p, const QRectF& box, const QColor& color) {
            drawSymbol(p, Symbol::doc, box, color);
        }, QStringLiteral("No Files"), QStringLiteral("This folder doesn't contain any files."));
    }

    // The footer and its divider appear only while there is content and the view model gives a
    // footer line.
    const std::optional<QString> footer = content ? viewModel_.footerText() : std::nullopt;
    footerDivider_->setVisible(footer.has_value());
    footer_->setVisible(footer.has_value());
    footerLine_->setText(footer.value_or(QString()));
    // The accessible name mirrors the shown text, so assistive technology reads the status line.
    footerLine_->setAccessibleName(footerLine_->text());
    // The footer spinner shows only while the footer is visible and the view model is busy.
    footerSpinner_->setVisible(footer && viewModel_.isBusy());
}

} // namespace plenwick
