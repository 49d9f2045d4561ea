/*
 * Shows a file-type breakdown, by kind or by extension, for the whole scan or for the focused
 * folder, with a highlight bar for the active type filter. The constructor builds a column of
 * rows: the picker, a summary row with the scope menu, spinner and summary text, the highlight
 * bar, and a body that stacks a placeholder over the list. AppState changes reach onChanged, which
 * calls refresh. refresh first starts loadFolderStats, a background walk keyed by scope, focus and
 * tree version, then rebuilds rows and row states from currentStats and the filter. Folder results
 * land in cache_; folderRun_ and folderStop_ make any superseded run's result be dropped. A
 * non-spontaneous hide followed by a show resets everything through startOver.
 */
#include "results/FileTypesView.h"

#include "app/AppState.h"
#include "app/ColorModeMemory.h"
#include "outline/OutlinePlaceholder.h"
#include "results/FileTypesRowView.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "scanner/FileTypeStat.h"
#include "scanner/TypeFilter.h"
#include "shell/ActivitySpinner.h"
#include "shell/ShellSegmentedPicker.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace plenwick {

namespace {

// Horizontal inset shared by the picker, summary and highlight rows; the list body has none, so
// rows run edge to edge.
constexpr int kPadding = 16;

// The components are passed straight to QColor::fromRgbF as fractions, each narrowed to float.
QColor colorOf(const RGB& rgb) {
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue));
}

// The bar above the rows while a highlight is on: a dot in its colour, its name and a
// clear button, on a capsule of the accent.
class HighlightBar final : public QWidget {
public:
    explicit HighlightBar(QWidget* parent) : QWidget(parent) {}
    // Repaints at once, so a new highlight's colour shows without waiting for another paint.
    void setDotColor(const QColor& color) {
        dot_ = color;
        update();
    }

protected:
    // A corner radius of half the height turns both ends into full semicircles. The 8×8 dot sits 8
    // px from the left and is centred vertically; the bar layout's left margin of 8+8+6 keeps the
    // title clear of it.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(shellWithOpacity(shellAccentColor(palette()), 0.12));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setBrush(dot_);
        p.drawEllipse(QRectF(8, height() / 2.0 - 4, 8, 8));
    }

private:
    // Set by refresh each time a filter is on; kept while the bar slides out.
    QColor dot_;
};

// The summary beside the scope menu: bytes and files on one line, or, where the
// desktop's font leaves too little room for that, the two parts one above the other
// rather than a cut figure.
class SummaryText final : public QWidget {
public:
    explicit SummaryText(QWidget* parent) : QWidget(parent) {
        setFont(shellFont(ShellTextStyle::caption));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Height-for-width lets the layout give this widget two lines of height when it is
        // narrowed.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString& text() const { return text_; }
    void setText(const QString& text) {
        // Unchanged text skips the relayout and repaint.
        if (text == text_) return;
        text_ = text;
        updateGeometry();
        update();
    }
    // Splits only at the first " · " and only when the whole text is wider than the widget. For
    // "12 GB · 3,400 files", left(split + 2) keeps "12 GB ·", with its dot, and mid(split + 3)
    // gives "3,400 files".
    QStringList lines() const {
        const int split = static_cast<int>(text_.indexOf(QStringLiteral(" · ")));
        // Text with no separator stays on one line even when too wide.
        if (split < 0 || fontMetrics().horizontalAdvance(text_) <= width()) return {text_};
        return {text_.left(split + 2), text_.mid(split + 3)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Mirrors the test in lines(), but against the offered width instead of the current one,
        // so the layout reserves two lines exactly when lines() will split.
        const bool one = fontMetrics().horizontalAdvance(text_) <= width || !text_.contains(QStringLiteral(" · "));
        return fontMetrics().height() * (one ? 1 : 2);
    }
    // Preferred size is the whole text on one line, one pixel wider than its advance.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()); }
    // The narrowest allowed width is the widest part with " ·" appended, so neither part is cut
    // when split. Each part is measured that way, the last one included.
    QSize minimumSizeHint() const override {
        int widest = 0;
        for (const QString& part : text_.split(QStringLiteral(" · ")))
            widest = std::max(widest, fontMetrics().horizontalAdvance(part + QStringLiteral(" ·")));
        return QSize(widest + 1, fontMetrics().height());
    }

protected:
    // Each line is right-aligned, and the block of one or two lines is centred vertically.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(shellSecondaryColor(palette()));
        const QStringList shown = lines();
        const int line = fontMetrics().height();
        // For example, a 40 px widget with 16 px lines and two lines shown starts at (40 − 32) / 2
        // = 4.
        const int top = (height() - line * static_cast<int>(shown.size())) / 2;
        for (int i = 0; i < shown.size(); ++i)
            p.drawText(QRect(0, top + i * line, width(), line), Qt::AlignRight | Qt::AlignVCenter, shown[i]);
    }
    // A width change can change the line count, so the layout must ask heightForWidth again.
    void resizeEvent(QResizeEvent*) override { updateGeometry(); }

private:
    QString text_;
};

} // namespace

// Layout order matters beyond looks. sizeHint reads column items 0 and 1 as the picker and summary
// rows. heightShowingRows finds the body by its widget owning body_.
FileTypesView::FileTypesView(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("FileTypesView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    picker_ = new ShellSegmentedPicker(this);
    picker_->setAccessibleName(QStringLiteral("Breakdown"));
    // Segments are added kinds first, then extensions, giving buttons 0 and 1; refresh and
    // segmentButton rely on that order.
    for (FileTypesSegment s : {FileTypesSegment::kinds, FileTypesSegment::extensions}) {
        QAbstractButton* button = picker_->addSegment(fileTypesSegmentTitle(s));
        connect(button, &QAbstractButton::clicked, this, [this, s] { setSegment(s); });
    }
    auto* pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(kPadding, 0, kPadding, 0);
    pickerRow->addWidget(picker_);
    column->addLayout(pickerRow);

    auto* summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(kPadding, 0, kPadding, 0);
    summaryRow->setSpacing(6);
    scopeButton_ = new QToolButton(this);
    scopeButton_->setAutoRaise(true);
    scopeButton_->setPopupMode(QToolButton::InstantPopup);
    scopeButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    scopeButton_->setFont(shellFont(ShellTextStyle::callout));
    scopeButton_->setIconSize(QSize(13, 13));
    scopeButton_->setToolTip(
        QStringLiteral("Show statistics for the whole scan or only the folder at the centre of the chart"));
    scopeButton_->setAccessibleName(QStringLiteral("Scope"));
    scopeMenu_ = new QMenu(scopeButton_);
    auto* scopes = new QActionGroup(scopeMenu_);
    // Each action carries its scope as int data, so setScope and startOver can recheck the
    // matching one; the action group makes the checks exclusive.
    for (FileTypesScope s : {FileTypesScope::wholeScan, FileTypesScope::currentFolder}) {
        QAction* action = scopeMenu_->addAction(fileTypesScopeTitle(s));
        action->setCheckable(true);
        action->setChecked(s == scope_);
        action->setData(static_cast<int>(s));
        scopes->addAction(action);
        connect(action, &QAction::triggered, this, [this, s] { setScope(s); });
    }
    scopeButton_->setMenu(scopeMenu_);
    summaryRow->addWidget(scopeButton_);
    summaryRow->addStretch(1);
    // Visible only while a folder's statistics load in folder scope, as set by refresh.
    spinner_ = new ActivitySpinner(10, this);
    summaryRow->addWidget(spinner_);
    summary_ = new SummaryText(this);
    summaryRow->addWidget(summary_);
    column->addLayout(summaryRow);

    auto* highlightRow = new QHBoxLayout;
    highlightRow->setContentsMargins(kPadding, 0, kPadding, 0);
    auto* bar = new HighlightBar(this);
    highlightBar_ = bar;
    // The effect is owned by the bar and enabled only during a slide; refresh reveals or hides the
    // bar through showHighlightBar.
    barOpacity_ = new QGraphicsOpacityEffect(bar);
    barOpacity_->setEnabled(false);
    bar->setGraphicsEffect(barOpacity_);
    bar->hide();
    auto* barRow = new QHBoxLayout(bar);
    // Left margin of 22 = 8 offset + 8 dot + 6 gap, so the title starts just after the dot
    // HighlightBar paints.
    barRow->setContentsMargins(8 + 8 + 6, 4, 8, 4);
    barRow->setSpacing(6);
    highlightTitle_ = new ShellText(QString(), bar);
    highlightTitle_->setTextStyle(ShellTextStyle::callout);
    highlightTitle_->setAlignment(Qt::AlignLeft);
    // Ignored horizontally, so a long type name is squeezed by the bar rather than widening it.
    highlightTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    barRow->addWidget(highlightTitle_, 1);
    clearHighlight_ = new QToolButton(bar);
    clearHighlight_->setAutoRaise(true);
    clearHighlight_->setIconSize(QSize(13, 13));
    clearHighlight_->setToolTip(QStringLiteral("Clear the highlight"));
    clearHighlight_->setAccessibleName(QStringLiteral("Clear Highlight"));
    // Clearing goes through the state; the bar hides when the resulting change reaches refresh.
    connect(clearHighlight_, &QToolButton::clicked, this, [this] { state_.setTypeFilter(std::nullopt); });
    barRow->addWidget(clearHighlight_);
    highlightRow->addWidget(bar);
    column->addLayout(highlightRow);

    auto* body = new QWidget(this);
    // The placeholder is added first and the list second; refresh picks between them by whether
    // any rows exist.
    body_ = new QStackedLayout(body);
    placeholder_ = new OutlinePlaceholder(body);
    list_ = new QListView(body);
    list_->setObjectName(QStringLiteral("FileTypesList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    // Mouse tracking plus WA_Hover on the viewport deliver hover events as the pointer moves over
    // rows.
    list_->viewport()->setAttribute(Qt::WA_Hover);
    // With uniform sizes, row 0's height stands for every row in sizeHint and heightShowingRows.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setAccessibleName(QStringLiteral("File Types"));
    model_ = new FileTypesListModel(list_);
    delegate_ = new FileTypesRowDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const FileTypesRow* row = model_->rowAt(index.row())) {
            const FileTypesRow copy = *row; // the rows are rebuilt by the toggle
            toggleHighlight(copy);
        }
    });
    body_->addWidget(placeholder_);
    body_->addWidget(list_);
    column->addWidget(body, 1);

    // Connected before the first refresh, so no change after construction is missed.
    connect(&state_, &AppState::changed, this, &FileTypesView::onChanged);
    refresh();
}

// Asks a folder walk still under way to stop through its token.
FileTypesView::~FileTypesView() { folderStop_.request_stop(); }

QSize FileTypesView::sizeHint() const {
    // Every row shown, with the highlight bar's room kept whether or not it shows, so
    // that the bar sliding in does not move what lies above the breakdown.
    const QLayout* column = layout();
    const int spacing = column->spacing();
    const int rows = model_->rowCount();
    // The body is all rows at row 0's height (for example, 5 rows of 28 px give 140), or the
    // placeholder's height when there are no rows.
    const int body = rows > 0 ? rows * list_->sizeHintForRow(0) : placeholder_->sizeHint().height();
    // Items 0 and 1 are the picker and summary rows. The bar's sizeHint is counted even while it
    // is hidden.
    const int height = column->itemAt(0)->sizeHint().height() + spacing + column->itemAt(1)->sizeHint().height() +
                       spacing + highlightBar_->sizeHint().height() + spacing + body;
    return QSize(column->sizeHint().width(), height);
}

// Unlike sizeHint, this caps the list at `rows` rows and skips empty layout items. For example,
// rows = 3 with 10 in the model counts 3 × row height.
int FileTypesView::heightShowingRows(int rows) const {
    const QLayout* column = layout();
    const int body = model_->rowCount() > 0 ? std::min(rows, model_->rowCount()) * list_->sizeHintForRow(0)
                                            : placeholder_->sizeHint().height();
    int height = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // A box layout whose only widget is hidden reports itself empty, so the highlight row adds
        // neither height nor spacing while the bar is hidden.
        if (item->isEmpty()) continue;
        // Spacing is added before every counted item except the first, because height is still 0
        // then.
        height += (item->widget() && item->widget() == body_->parentWidget() ? body : item->sizeHint().height()) +
                  (height > 0 ? column->spacing() : 0);
    }
    return height;
}

void FileTypesView::setSegment(FileTypesSegment segment) {
    // Reselecting the current segment does nothing, so no rows are rebuilt.
    if (segment == segment_) return;
    segment_ = segment;
    refresh();
}

void FileTypesView::setScope(FileTypesScope scope) {
    if (scope == scope_) return;
    scope_ = scope;
    // Keeps the menu's checks in step whether the change came from the menu or elsewhere.
    for (QAction* action : scopeMenu_->actions()) action->setChecked(action->data().toInt() == static_cast<int>(scope));
    refresh();
}

// Returns an empty ref in whole-scan scope, with no focus, or with focus at the root. In those
// cases currentStats serves the state's whole-scan statistics instead of loading a folder.
NodeRef FileTypesView::scopedFolder() const {
    if (scope_ != FileTypesScope::currentFolder) return {};
    const NodeRef& focus = state_.focus();
    if (!focus || focus == state_.root()) return {};
    return focus;
}

// Fallback order: whole-scan stats; this folder's cached stats at the current tree version; the
// last folder stats shown, while the new folder loads; otherwise an empty static vector. The
// static keeps the returned reference valid.
const std::vector<FileTypeStat>& FileTypesView::currentStats() const {
    static const std::vector<FileTypeStat> none;
    const NodeRef folder = scopedFolder();
    if (!folder) return state_.typeStats();
    if (const std::vector<FileTypeStat>* cached = cache_.stats(folder.get(), state_.treeVersion())) return *cached;
    if (cache_.lastShown()) return *cache_.lastShown();
    return none;
}

const std::vector<FileTypesRow>& FileTypesView::rows() const { return model_->rows(); }

const ColorModeMemory& FileTypesView::colorModeMemory() const noexcept { return state_.colorModeMemory(); }

void FileTypesView::toggleHighlight(const FileTypesRow& row) {
    // The colour mode follows the segment: extensions colour by type, kinds by kind.
    state_.toggleTypeHighlight(row.filter,
                               segment_ == FileTypesSegment::extensions ? ColorMode::byType : ColorMode::byKind);
}

void FileTypesView::onChanged(quint64 fields) {
    using F = AppState::Field;
    auto has = [fields](F f) { return (fields & AppState::bit(f)) != 0; };
    // Older folder stats go from the cache before refresh reads it, so a stale tree never serves a
    // hit.
    if (has(F::treeVersion)) cache_.dropOlderThan(state_.treeVersion());
    // Only these fields change what the view shows; a change to any other field is ignored.
    const quint64 read = AppState::bit(F::typeStats) | AppState::bit(F::typeFilter) | AppState::bit(F::colorMode) |
                         AppState::bit(F::extensionColors) | AppState::bit(F::focus) | AppState::bit(F::root) |
                         AppState::bit(F::treeVersion) | AppState::bit(F::volumeNames);
    if (fields & read) refresh();
}

void FileTypesView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a spontaneous hide is skipped here.
    if (event->spontaneous()) return; // the window minimised: the view stays as it is
    disappeared_ = true;
}

void FileTypesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show after a non-spontaneous hide starts over; other shows keep the current segment,
    // scope and cache.
    if (event->spontaneous() || !disappeared_) return;
    disappeared_ = false;
    startOver();
}

void FileTypesView::startOver() {
    // Shown anew (the inspector shown again, or the results returned to): the
    // breakdown starts as a new one does.
    folderStop_.request_stop();
    // The old source is stopped and replaced, and folderRun_ is bumped, before anything else, so a
    // result still arriving is dropped by its run check.
    folderStop_ = std::stop_source();
    ++folderRun_;
    // Resetting the key makes the next loadFolderStats run afresh rather than return early on an
    // unchanged key.
    folderKey_.reset();
    segment_ = FileTypesSegment::kinds;
    scope_ = FileTypesScope::wholeScan;
    for (QAction* action : scopeMenu_->actions()) action->setChecked(action->data().toInt() == static_cast<int>(scope_));
    // The folder cache is emptied, so nothing from before the hide is shown again.
    cache_ = FileTypesFolderCache();
    isLoadingFolder_ = false;
    state_.forgetColorModeMemory();
    refresh();
}

void FileTypesView::loadFolderStats() {
    // An identical scope, focus and tree version returns at once. Refreshes caused by filter or
    // colour changes therefore never restart a walk.
    const FolderKey key{scope_, state_.focus().get(), state_.treeVersion()};
    if (folderKey_ == key) return;
    folderKey_ = key;
    // A new key supersedes the run under way: its result is dropped.
    folderStop_.request_stop();
    folderStop_ = std::stop_source();
    // The run number is captured by both callbacks and compared with folderRun_ to tell whether a
    // later key has superseded it.
    const std::uint64_t run = ++folderRun_;
    const NodeRef target = scopedFolder();
    // Nothing is loaded in whole-scan or root scope, or when the cache already holds this folder
    // at this version. The previous run is still stopped either way.
    if (!target || cache_.stats(target.get(), key.version)) {
        isLoadingFolder_ = false;
        return;
    }
    isLoadingFolder_ = true;
    runInBackground(
        state_.executors().userInitiated, this,
        [target, stop = folderStop_.get_token()] { return AppState::computeTypeStats(target, stop); },
        [this, run, target, version = key.version](std::vector<FileTypeStat> stats) {
            if (run != folderRun_) return;
            // After storing, refresh's loadFolderStats sees the same key and returns early, and
            // currentStats finds the cache hit.
            cache_.store(std::move(stats), target, version);
            isLoadingFolder_ = false;
            refresh();
        },
        // A walk that fails leaves the statistics shown so far; the next key runs again.
        [this, run](std::exception_ptr) {
            if (run != folderRun_) return;
            isLoadingFolder_ = false;
            refresh();
        });
}

void FileTypesView::refresh() {
    // Runs first, so isLoadingFolder_ is current when the list dimming and the placeholder title
    // are chosen.
    loadFolderStats();
    const std::vector<FileTypeStat>& stats = currentStats();
    const bool folderScope = scope_ == FileTypesScope::currentFolder;
    std::vector<FileTypesRow> rows = segment_ == FileTypesSegment::kinds
                                         ? fileTypesKindRows(stats)
                                         : fileTypesExtensionRows(stats, folderScope ? state_.extensionColors()
                                                                                     : ExtensionColors{});
    const std::optional<TypeFilter>& filter = state_.typeFilter();
    // The filter's category is worked out against the whole-scan stats, whatever the scope.
    const std::optional<FileCategory> filterCategory = fileTypesFilterCategory(filter, state_.typeStats());
    std::vector<FileTypesRowState> states;
    int selectedIndex = -1;
    for (const FileTypesRow& row : rows) {
        // A row is selected when its filter equals the active one; if several match, the last one
        // sets selectedIndex.
        const bool selected = filter && *filter == row.filter;
        if (selected) selectedIndex = static_cast<int>(states.size());
        states.push_back({selected, fileTypesRowDimmed(row, filter, filterCategory), false});
    }
    const int rowsBefore = model_->rowCount();
    model_->setRows(std::move(rows), std::move(states));
    // sizeHint depends on the row count, so the layout is told only when that count changes.
    if (model_->rowCount() != rowsBefore) updateGeometry();
    // The list's own selection mirrors the highlighted row, for assistive technologies.
    if (selectedIndex >= 0) list_->setCurrentIndex(model_->index(selectedIndex));
    else list_->clearSelection();

    // While a folder loads, the previous stats stay listed at 0.6 opacity with the spinner beside
    // the summary.
    const bool dimList = isLoadingFolder_ && folderScope;
    delegate_->setOpacity(dimList ? 0.6 : 1.0);
    list_->viewport()->update();
    spinner_->setVisible(dimList);
    // summary_ was created as a SummaryText in the constructor, as was highlightBar_ as a
    // HighlightBar.
    static_cast<SummaryText*>(summary_)->setText(fileTypesSummaryText(stats));
    // Re-checks the picker, since startOver can change segment_ without a click.
    picker_->segment(segment_ == FileTypesSegment::kinds ? 0 : 1)->setChecked(true);
    refreshScopeButton();

    // The bar's visibility is set before its contents. When the filter clears, the old title and
    // dot stay while it slides out.
    showHighlightBar(filter.has_value());
    if (filter) {
        const FileTypesHighlight highlight = fileTypesHighlight(*filter, state_.extensionColors());
        highlightTitle_->setText(QStringLiteral("Highlighting ") + highlight.title);
        static_cast<HighlightBar*>(highlightBar_)->setDotColor(colorOf(highlight.rgb));
        // The icon is rebuilt on each refresh from the palette's current secondary colour.
        clearHighlight_->setIcon(symbolIcon(Symbol::xmarkCircleFill, shellSecondaryColor(palette())));
    }

    const bool empty = model_->rowCount() == 0;
    placeholder_->setContent([](QPainter& p, const QRectF& box, const QColor& color) { drawSymbol(p, Symbol::doc, box, color); },
                             isLoadingFolder_ ? QStringLiteral("Calculating…") : QStringLiteral("No Files"));
    body_->setCurrentWidget(empty ? placeholder_ : static_cast<QWidget*>(list_));
}

void FileTypesView::showHighlightBar(bool shown) {
    // Repeated calls with the same state do nothing, so refresh can call this freely.
    if (shown == highlightShown_) return;
    highlightShown_ = shown;
    // Picks up from where an interrupted slide stands.
    const double from = barSlide_ ? barOpacity_->opacity() : (shown ? 0.0 : 1.0);
    if (barSlide_) barSlide_->stop();
    // While the view is not visible, nothing animates: the bar takes its final state at once, with
    // no height cap and no effect.
    if (!isVisible()) {
        highlightBar_->setMaximumHeight(QWIDGETSIZE_MAX);
        barOpacity_->setEnabled(false);
        highlightBar_->setVisible(shown);
        return;
    }
    // Slides down from under the summary row while fading in, and back up and out.
    const int full = highlightBar_->sizeHint().height();
    highlightBar_->setVisible(true);
    barOpacity_->setEnabled(true);
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(kHighlightSlideMs);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(from);
    slide->setEndValue(shown ? 1.0 : 0.0);
    connect(slide, &QVariantAnimation::valueChanged, this, [this, full](const QVariant& value) {
        const double t = value.toDouble();
        highlightBar_->setMaximumHeight(qRound(full * t));
        barOpacity_->setOpacity(t);
    });
    connect(slide, &QVariantAnimation::finished, this, [this] {
        // Uses highlightShown_ at the moment it finishes, not the direction it started in.
        highlightBar_->setVisible(highlightShown_);
        highlightBar_->setMaximumHeight(QWIDGETSIZE_MAX);
        barOpacity_->setEnabled(false);
    });
    barSlide_ = slide;
    // The animation deletes itself when stopped, including by a later call's stop().
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void FileTypesView::refreshScopeButton() {
    QString title = fileTypesScopeTitle(FileTypesScope::wholeScan);
    // In folder scope the button shows the focus's display name, even when the focus is the root.
    if (scope_ == FileTypesScope::currentFolder && state_.focus())
        title = QString::fromStdString(state_.displayName(*state_.focus()));
    scopeButton_->setText(title);
    scopeButton_->setIcon(symbolIcon(scope_ == FileTypesScope::wholeScan ? Symbol::internalDrive : Symbol::folder));
}

QAbstractButton* FileTypesView::segmentButton(FileTypesSegment segment) const {
    // Kinds is button 0 and extensions button 1, matching the order the constructor adds them.
    return picker_->segment(segment == FileTypesSegment::kinds ? 0 : 1);
}

// Read-only accessors for what the view currently shows.
QString FileTypesView::summaryText() const { return static_cast<SummaryText*>(summary_)->text(); }
QStringList FileTypesView::summaryLines() const { return static_cast<SummaryText*>(summary_)->lines(); }
QString FileTypesView::highlightText() const { return highlightTitle_->text(); }
QAbstractButton* FileTypesView::clearHighlightButton() const { return clearHighlight_; }
QString FileTypesView::placeholderText() const { return placeholder_->title(); }
bool FileTypesView::isShowingPlaceholder() const { return body_->currentWidget() == placeholder_; }

} // namespace plenwick
