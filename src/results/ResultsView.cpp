/*
 * Lays out the results screen as two nested splitters: the outer one holds the outline sidebar and
 * the detail splitter, which holds the main column (breadcrumb, chart, collector bar) and the
 * inspector wrapped in a SlideClip. The view follows the state's changed signal, and for each
 * field bit it watches it swaps the chart, shows or slides the inspector, syncs the preview window
 * or resyncs the questions. fitSidebar recomputes the sidebar's width on resizes, inspector width
 * changes and visibility changes, while only a drag of the outer handle stores a width.
 * inspectorWidth_ caches the rounded displayed width of the model that the resize handle also
 * drives.
 */
#include "results/ResultsView.h"

#include "app/AppState.h"
#include "app/Preferences.h"
#include "chartviews/SunburstView.h"
#include "chartviews/TreemapView.h"
#include "collector/CollectorView.h"
#include "nodemenu/NodeContextMenu.h"
#include "outline/FileOutlineView.h"
#include "results/BreadcrumbBar.h"
#include "results/InspectorSplitter.h"
#include "results/InspectorView.h"
#include "results/PreviewWindow.h"
#include "results/ResultsQuestions.h"
#include "results/SidebarWidth.h"
#include "runtime/Executor.h"
#include "shell/Divider.h"

#include <QEasingCurve>
#include <QMenu>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace plenwick {

namespace {

// Holds the inspector at its own width, anchored at the leading edge, so that while
// the column narrows or widens the inspector slides rather than squeezes.
class SlideClip final : public QWidget {
public:
    // A zero minimum lets the splitter shrink the column all the way to nothing at the end of a
    // slide-out.
    explicit SlideClip(QWidget* parent) : QWidget(parent) { setMinimumWidth(0); }
    void setContent(QWidget* content) {
        content_ = content;
        content_->setParent(this);
        layoutContent();
    }
    // While sliding, the content keeps `width` whatever the clip's own width.
    void setSlideWidth(int width) {
        slideWidth_ = width;
        layoutContent();
    }
    // The hint asks for the inspector's default width, but the zero minimum hint means the
    // splitter never refuses a narrower column.
    QSize sizeHint() const override { return QSize(ResultsView::kInspectorDefaultWidth, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override { layoutContent(); }

private:
    void layoutContent() {
        // With slideWidth_ at 300 and the clip at 120 mid-slide, the content stays 300 wide and
        // its trailing part is cut off. With slideWidth_ at 0 the content simply follows the
        // clip's width.
        if (content_) content_->setGeometry(0, 0, std::max(width(), slideWidth_), height());
    }
    QWidget* content_ = nullptr;
    int slideWidth_ = 0;
};

} // namespace

ResultsView::ResultsView(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), builtFor_(state.root().get()), inspectorWidthModel_(state.preferences()) {
    inspectorWidth_ = qRound(inspectorWidthModel_.displayedWidth());
    setObjectName(QStringLiteral("ResultsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    outer_ = new DividerSplitter(Qt::Horizontal, this);
    layout->addWidget(outer_);

    sidebar_ = makeSidebar();
    sidebar_->setMinimumWidth(kSidebarMinimum);
    sidebar_->setMaximumWidth(kSidebarMaximum);
    outer_->addWidget(sidebar_);

    detail_ = new InspectorSplitter(outer_);
    outer_->addWidget(detail_);
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);

    auto* mainColumn = new QWidget(detail_);
    mainColumn->setMinimumWidth(0);
    mainColumnLayout_ = new QVBoxLayout(mainColumn);
    mainColumnLayout_->setContentsMargins(0, 0, 0, 0);
    mainColumnLayout_->setSpacing(0);
    breadcrumb_ = new BreadcrumbBar(state_, mainColumn);
    chart_ = makeChart();
    collectorBar_ = makeCollectorBar();
    mainColumnLayout_->addWidget(breadcrumb_);
    mainColumnLayout_->addWidget(new Divider(Qt::Horizontal, mainColumn));
    mainColumnLayout_->addWidget(chart_, 1);
    mainColumnLayout_->addWidget(new Divider(Qt::Horizontal, mainColumn));
    mainColumnLayout_->addWidget(collectorBar_);
    detail_->addWidget(mainColumn);

    auto* clip = new SlideClip(detail_);
    inspector_ = makeInspector();
    clip->setContent(inspector_);
    inspectorColumn_ = clip;
    detail_->addWidget(inspectorColumn_);
    detail_->setStretchFactor(0, 1);
    detail_->setStretchFactor(1, 0);
    InspectorResizeHandle* handle = detail_->inspectorHandle();
    handle->setWidthModel(&inspectorWidthModel_);
    connect(handle, &InspectorResizeHandle::widthChanged, this, &ResultsView::applyStoredInspectorWidth);

    // The second size only stands for the rest of the row, since the detail splitter has the
    // stretch. fitSidebar corrects the sidebar once the view has a real width.
    outer_->setSizes({qRound(sidebarWidth().displayed(state_.preferences())), 1000});
    // Only a drag of the handle is the user's choice; the window's own resizing is not.
    connect(outer_, &QSplitter::splitterMoved, this, [this] {
        if (!sidebar_->isHidden()) sidebarWidth().store(state_.preferences(), sidebar_->width());
    });
    detail_->setSizes({1000, inspectorWidth_});
    // Not animated: at construction the column takes its final state at once.
    showInspector(state_.showInspector(), false);

    // The questions are made after the panes and synced once here, because no changed signal
    // arrives for the state as it already is.
    questions_ = new ResultsQuestions(state_, this);
    connect(&state_, &AppState::changed, this, &ResultsView::onChanged);
    syncPreview();
    questions_->sync();
}

ResultsView::~ResultsView() {
    if (preview_) preview_->closeQuietly();
}

const StoredColumnWidth& ResultsView::sidebarWidth() {
    // A function-local static, so every results screen shares one definition of the preference key
    // and its limits.
    static const StoredColumnWidth width{QStringLiteral("SidebarColumnWidth"), kSidebarMinimum, kSidebarMaximum,
                                         kSidebarIdeal};
    return width;
}

QSplitter* ResultsView::sidebarSplitter() const { return outer_; }

QWidget* ResultsView::makeSidebar() { return new FileOutlineView(state_, this); }

QWidget* ResultsView::makeChart() {
    if (state_.visualization() == Visualization::sunburst) {
        auto* chart = new SunburstView(state_, this);
        connect(chart, &SunburstView::contextMenuRequested, this, &ResultsView::showContextMenu);
        return chart;
    }
    auto* chart = new TreemapView(state_, this);
    connect(chart, &TreemapView::contextMenuRequested, this, &ResultsView::showTreemapContextMenu);
    return chart;
}

QWidget* ResultsView::makeCollectorBar() {
    auto* bar = new CollectorView(state_, nullptr, this);
    connect(bar, &CollectorView::contextMenuRequested, this, &ResultsView::showContextMenu);
    return bar;
}

QWidget* ResultsView::makeInspector() {
    auto* inspector = new InspectorView(state_, this);
    connect(inspector, &InspectorView::contextMenuRequested, this, &ResultsView::showContextMenu);
    return inspector;
}

void ResultsView::onChanged(quint64 fields) {
    using F = AppState::Field;
    // One notification may carry several field bits, so each is checked on its own rather than as
    // alternatives.
    if (fields & AppState::bit(F::visualization)) replaceChart();
    // Only a visible screen animates; a hidden one jumps straight to the new state.
    if (fields & AppState::bit(F::showInspector)) showInspector(state_.showInspector(), isVisible());
    if (fields & AppState::bit(F::quickLookURL)) syncPreview();
    if (fields & (AppState::bit(F::pendingTrash) | AppState::bit(F::leftoverOffers) | AppState::bit(F::uninstallSession)))
        questions_->sync();
}

void ResultsView::replaceChart() {
    // The hidden chart keeps no state: the other one is made afresh.
    QWidget* old = chart_;
    chart_ = makeChart();
    // replaceWidget hands back the old layout item, which the caller owns.
    delete mainColumnLayout_->replaceWidget(old, chart_);  // the old layout item is ours
    mainColumnLayout_->setStretchFactor(chart_, 1);
    // And its place among its siblings, which is the order assistive technologies read.
    chart_->stackUnder(old);
    // The old chart is deleted only after stackUnder, which needs it as a reference.
    delete old;
}

bool ResultsView::isInspectorSliding() const {
    return slide_ && slide_->state() == QAbstractAnimation::Running;
}

void ResultsView::focusOutline() {
    // The sidebar is held as a plain QWidget, so this does nothing unless it really is the
    // outline.
    if (auto* outline = qobject_cast<FileOutlineView*>(sidebar_)) outline->focusTable();
}

bool ResultsView::isSidebarVisible() const { return !sidebar_->isHidden(); }

void ResultsView::setSidebarVisible(bool visible) {
    // fitSidebar runs after the change because it returns early while the sidebar is hidden.
    sidebar_->setVisible(visible);
    fitSidebar();
}

void ResultsView::setInspectorWidth(int width) {
    // Example: a detail splitter 900 wide with a 1-pixel handle and width 300 gives sizes {599,
    // 300}; a width above the total leaves the main column at 0.
    const int total = detail_->width() - detail_->handleWidth();
    detail_->setSizes({std::max(0, total - width), width});
}

void ResultsView::applyStoredInspectorWidth() {
    inspectorWidth_ = qRound(inspectorWidthModel_.displayedWidth());
    // While the column slides, the animation owns its width; the new cached value takes effect
    // when the slide finishes.
    if (!isInspectorSliding() && inspectorColumn_->isVisible()) setInspectorWidth(inspectorWidth_);
    fitSidebar();
}

void ResultsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSidebar();
}

void ResultsView::fitSidebar() {
    // Nothing is fitted while the sidebar is hidden, during a slide, or before the splitter has
    // any width.
    if (sidebar_->isHidden() || isInspectorSliding() || outer_->width() <= 0) return;
    static constexpr SidebarWidths widths{kSidebarMinimum, kSidebarIdeal, kSidebarMaximum, kChartRoom, kChartShareFrom};
    // A hidden inspector takes no room, and a shown one also takes its handle's width.
    const int inspector = inspectorColumn_->isHidden() ? 0 : inspectorWidth_ + detail_->handleWidth();
    const int panes = outer_->width() - outer_->handleWidth();
    const int width = widths.fit(panes, inspector, sidebarWidth().chosen(state_.preferences()));
    // Only a drag of the handle stores a width; this is the window's doing.
    if (sidebar_->width() != width) outer_->setSizes({width, std::max(0, panes - width)});
}

void ResultsView::showContextMenu(const NodeRef& node, QPoint globalPos) {
    showNodeContextMenu(state_, node, globalPos, this);
}

void ResultsView::showTreemapContextMenu(const NodeRef& node, const NodeRef& folder, QPoint globalPos) {
    if (QMenu* menu = makeNodeAndFolderContextMenu(state_, node, folder, this)) menu->popup(globalPos);
}

void ResultsView::showInspector(bool shown, bool animated) {
    auto* clip = static_cast<SlideClip*>(inspectorColumn_);
    // Toggling mid-slide drops the running animation, so the new slide starts from wherever the
    // column stands now.
    if (slide_) {
        slide_->stop();
        delete slide_;
        slide_ = nullptr;
    }
    if (!animated) {
        clip->setSlideWidth(0);
        inspectorColumn_->setVisible(shown);
        if (shown) setInspectorWidth(inspectorWidth_);
        fitSidebar();
        return;
    }
    // Example: a slide-out stopped at 150 and then reversed runs from 150 back up to
    // inspectorWidth_, not from 0.
    const int from = inspectorColumn_->isVisible() ? inspectorColumn_->width() : 0;
    const int to = shown ? inspectorWidth_ : 0;
    // Pinning the content at its full width for the whole slide is what makes the inspector slide
    // instead of squeezing.
    clip->setSlideWidth(inspectorWidth_);
    // The column stays visible even when hiding, so that it can be seen shrinking; it is hidden in
    // the finished handler.
    inspectorColumn_->setVisible(true);
    setInspectorWidth(from);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(kInspectorSlideMs);
    // Critically damped: the column slides without overshoot.
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    slide_->setStartValue(from);
    slide_->setEndValue(to);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setInspectorWidth(v.toInt()); });
    // The end of the slide does what the instant path does, and also runs the fitSidebar that was
    // skipped while the slide ran.
    connect(slide_, &QVariantAnimation::finished, this, [this, clip, shown] {
        clip->setSlideWidth(0);
        inspectorColumn_->setVisible(shown);
        if (shown) setInspectorWidth(inspectorWidth_);
        fitSidebar();
    });
    slide_->start();
}

void ResultsView::syncPreview() {
    const std::optional<std::string>& url = state_.quickLookURL();
    if (!url) {
        // The window is closed but not released, so a later preview reuses it.
        if (preview_) preview_->closeQuietly();
        return;
    }
    if (!preview_) {
        preview_ = new PreviewWindow(state_.executors().userInitiated, this);
        // A close by the user clears the state's preview item, keeping the state and the window in
        // agreement.
        connect(preview_, &PreviewWindow::closedByUser, this, [this] { state_.setQuickLookURL(std::nullopt); });
    }
    preview_->showPath(*url);
}

} // namespace plenwick
