/*
 * Lays out the treemap view, turns the chart's pointer events into model queries and state
 * actions, and decides when the model should make a picture. The view holds either a content
 * column or an empty-state panel, never both. The content column has the chart with its outline
 * overlay, a hairline, and the status bar. State changes arrive through onChanged, which re-syncs
 * which of the two is shown and, for fields that alter the picture, asks for a render. Hovering
 * records menuNode_ and menuFolder_, and a later drag or context menu reads them. Work is asked
 * for only while the chart is visible; hiding the chart or showing the empty state cancels it.
 */
#include "chartviews/TreemapView.h"

#include "chartviews/PaintBands.h"

#include "app/AppState.h"
#include "chartviews/TreemapAccessible.h"
#include "chartviews/TreemapHighlightOverlay.h"
#include "chartviews/TreemapModel.h"
#include "chartviews/TreemapStatusBar.h"
#include "runtime/Executor.h"
#include "runtime/TaskClock.h"
#include "shell/FileActions.h"
#include "shell/ShellStyle.h"
#include "shell/Symbols.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QVBoxLayout>

namespace plenwick {

namespace {

// The hairline between the chart and its bar.
class Separator final : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The window background goes down first, so a separator colour with any transparency
        // blends with it rather than with whatever lies beneath the widget.
        p.fillRect(rect(), shellWindowBackgroundColor(palette()));
        p.fillRect(rect(), shellSeparatorColor(shellAppearance(*this)));
    }
};

// The label a drag shows: the item's name and symbol on a rounded plate.
QPixmap dragPreview(const FileNode& node, const QString& shownName, const QPalette& palette, qreal ratio) {
    const QFont font = shellFont(ShellTextStyle::body);
    const QFontMetricsF fm(font);
    const QString name = fm.elidedText(shownName, Qt::ElideMiddle, 320);
    const double symbol = 14, gap = 5;
    // Padding is 8 on each side, then a 14 px symbol and a 5 px gap before the text; the height is
    // 4 + max(14, line height) + 4. For a 100 px name and a 17 px line, the plate is 135 × 25.
    const QSizeF size(8 + symbol + gap + fm.horizontalAdvance(name) + 8, 4 + std::max(symbol, fm.height()) + 4);
    // The pixmap is sized in device pixels, so a 135 × 25 plate at ratio 2 is 270 × 50 pixels,
    // while painting still uses logical units.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    p.fillPath(path, shellWithOpacity(shellWindowBackgroundColor(palette), 0.92));
    const QColor text = shellPrimaryColor(palette);
    drawSymbol(p, node.isContainer() ? Symbol::folderFill : Symbol::docFill,
                    QRectF(8, (size.height() - symbol) / 2, symbol, symbol), text);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRectF(8 + symbol + gap, 0, size.width(), size.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

} // namespace

// The chart area: the grey ground, the picture stretched to the area, and the
// outline layer on top. It takes the pointer for the whole view.
class TreemapView::Chart final : public QWidget {
public:
    Chart(TreemapView& view, TreemapModel& model) : QWidget(&view), view_(view), model_(model) {
        setMouseTracking(true);
        // paintEvent fills every exposed pixel itself, so Qt need not clear the area first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(1, 1);
        connect(&model_, &TreemapModel::imageChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QColor background = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
        const QImage& image = model_.image();
        // A null image counts as ratio 1 and takes the banded path, where only the grey ground is
        // filled.
        const qreal r = image.isNull() ? 1 : image.devicePixelRatio();
        // Matches when the image's pixel size equals the widget's size times the ratio. For
        // example, a 400 × 300 chart at ratio 2 matches an 800 × 600 image.
        if (image.isNull() || (image.width() == qRound(width() * r) && image.height() == qRound(height() * r))) {
            // One to one: only the exposed parts, a band at a time (a hover repaints
            // thin frames that can be as tall as the chart).
            for (const QRect& band : paintBands(event->region())) {
                p.fillRect(band, background);
                if (!image.isNull())
                    p.drawImage(band, image, QRectF(band.x() * r, band.y() * r, band.width() * r, band.height() * r));
            }
        } else {
            // A picture made for another size fills the area until the new one is in.
            p.fillRect(event->rect(), background);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(rect()), image);
        }
        // A move to a screen with another ratio brings no resize, so the ratio is checked here.
        // lastScale_ starts at 0, so the first paint always asks for a render. The request is
        // queued so that it never runs inside a paint.
        if (!qFuzzyCompare(devicePixelRatioF(), lastScale_)) {
            lastScale_ = devicePixelRatioF();
            QMetaObject::invokeMethod(&view_, [view = &view_] { view->requestRender(); }, Qt::QueuedConnection);
        }
    }
    void resizeEvent(QResizeEvent*) override {
        // The overlay is a child of the chart and must cover it exactly; a new size also needs a
        // new picture.
        view_.overlay_->setGeometry(rect());
        view_.requestRender();
    }
    // The picture is made while the chart is on screen; hiding it abandons the work.
    void showEvent(QShowEvent*) override { view_.requestRender(); }
    void hideEvent(QHideEvent*) override { model_.cancel(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        view_.handleHover(event->position());
        // A drag starts only while the left button is still held after a press on the chart, once
        // the pointer has moved the platform's drag distance (Manhattan). Clearing pressed_ stops
        // the release from also counting as a tap and stops a second drag in the same press.
        if (pressed_ && (event->buttons() & Qt::LeftButton) &&
            (event->position() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            pressed_ = false;
            view_.startDrag();
        }
    }
    void leaveEvent(QEvent*) override { view_.handleHoverEnded(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        pressed_ = true;
        // Each fresh press ends any double-click sequence.
        inDoubleClick_ = false;
        pressAt_ = event->position();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // pressed_ is false here when the press turned into a drag, so a drag never taps.
        const bool tap = pressed_;
        pressed_ = false;
        // The release that ends a double click is not a further click.
        if (tap && !inDoubleClick_) view_.handleTap(event->position());
        inDoubleClick_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Qt sends press, release, double-click, release. The first release has already selected;
        // this flag makes the second release do nothing.
        inDoubleClick_ = true;
        view_.handleDoubleTap(event->position());
    }
    void contextMenuEvent(QContextMenuEvent* event) override { view_.handleContextMenu(event->globalPos()); }

private:
    TreemapView& view_;
    TreemapModel& model_;
    bool pressed_ = false;
    bool inDoubleClick_ = false;
    QPointF pressAt_;
    qreal lastScale_ = 0;
};

// The stand-in when there is no focus or the focus takes no space.
class TreemapView::EmptyStateView final : public QWidget {
public:
    explicit EmptyStateView(QWidget* parent) : QWidget(parent) {}
    void setTexts(const EmptyState& texts) {
        texts_ = texts;
        // Read as it is seen: the title, then the sentence below it.
        setAccessibleName(texts.title);
        setAccessibleDescription(texts.description);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), shellWindowBackgroundColor(palette()));
        const QColor secondary = shellSecondaryColor(palette());
        // The text column is at most 360 px wide and leaves 20 px on each side in narrower views.
        const double symbol = 40, width = std::min<double>(this->width() - 40, 360);
        const QFont titleFont = shellFont(ShellTextStyle::title2, QFont::DemiBold);
        const QFont bodyFont = shellFont(ShellTextStyle::body);
        const QFontMetricsF titleFm(titleFont), bodyFm(bodyFont);
        // The 1000 px height is only a bound for wrapping; the measured height is what gets used.
        const QRectF body = bodyFm.boundingRect(QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                                texts_.description);
        const double total = symbol + 12 + titleFm.height() + 6 + body.height();
        // The whole block is centred vertically. For example, 40 + 12 + a 24 px title + 6 + a 34
        // px body gives 116, which starts at y = 142 in a 400 px tall view.
        double y = (height() - total) / 2;
        const double left = (this->width() - width) / 2;
        drawSymbol(p, Symbol::squareDashed, QRectF((this->width() - symbol) / 2, y, symbol, symbol), secondary);
        y += symbol + 12;
        p.setFont(titleFont);
        p.setPen(shellPrimaryColor(palette()));
        p.drawText(QRectF(left, y, width, titleFm.height()), Qt::AlignHCenter | Qt::AlignVCenter, texts_.title);
        y += titleFm.height() + 6;
        p.setFont(bodyFont);
        p.setPen(secondary);
        p.drawText(QRectF(left, y, width, body.height()), Qt::AlignHCenter | Qt::TextWordWrap, texts_.description);
    }

private:
    EmptyState texts_;
};

// The chart class has no meta-object of its own: Qt asks as for any plain widget.
QAccessibleInterface* TreemapView::makeAccessible(const QString& className, QObject* object) {
    // The factory is asked for every object. All classes other than a plain QWidget, and widgets
    // that are not the chart, get null, so Qt's default interface applies to them.
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* chart = dynamic_cast<Chart*>(object);
    return chart ? makeTreemapChartAccessible(chart) : nullptr;
}

TreemapView::TreemapView(AppState& state, QWidget* parent, TaskClock* clock)
    : QWidget(parent), state_(state),
      model_(new TreemapModel(state, state.executors().userInitiated, clock ? *clock : TaskClock::standard(), this)) {
    setObjectName(QStringLiteral("TreemapView"));
    // The static makes the factory install once per process, however many views are made.
    static const bool accessible = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    (void)accessible;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Chart's constructor needs the view as its first parent; the widget is then moved into the
    // content column.
    chart_ = new Chart(*this, *model_);
    chart_->setParent(content_);
    overlay_ = new TreemapHighlightOverlay(state_, *model_, chart_);
    statusBar_ = new TreemapStatusBar(state_, *model_, content_);
    column->addWidget(chart_, 1);
    column->addWidget(new Separator(content_));
    column->addWidget(statusBar_);
    outer->addWidget(content_);

    empty_ = new EmptyStateView(this);
    outer->addWidget(empty_);

    connect(&state_, &AppState::changed, this, &TreemapView::onChanged);
    // Shows the right panel before the first state change arrives.
    syncContent();
}

TreemapView::~TreemapView() = default;

QWidget* TreemapView::chart() const noexcept { return chart_; }

QString TreemapView::display(const FileNode& node) const { return QString::fromStdString(state_.displayName(node)); }

std::optional<TreemapView::EmptyState> TreemapView::emptyState() const {
    const NodeRef& focus = state_.focus();
    // No focus is checked before size, so a missing focus is never dereferenced. A size of zero or
    // less counts as empty.
    if (!focus)
        return EmptyState{QStringLiteral("Nothing Scanned"), QStringLiteral("Choose a disk or folder to see its treemap.")};
    if (focus->size() <= 0)
        return EmptyState{QStringLiteral("Empty Folder"), display(*focus) + QStringLiteral(" doesn’t take up any space.")};
    return std::nullopt;
}

// isHidden reads the panel's own flag, so it answers correctly even while the whole view is off
// screen.
bool TreemapView::isShowingEmptyState() const { return !empty_->isHidden(); }

void TreemapView::onChanged(quint64 fields) {
    using F = AppState::Field;
    // Volume names change only the texts, so they re-sync the panel without a render. Colour mode,
    // filter, collector and extension colours change only the picture.
    if (fields & (AppState::bit(F::focus) | AppState::bit(F::treeVersion) | AppState::bit(F::volumeNames)))
        syncContent();
    constexpr quint64 keyFields = AppState::bit(F::focus) | AppState::bit(F::treeVersion) |
                                  AppState::bit(F::colorMode) | AppState::bit(F::typeFilter) |
                                  AppState::bit(F::collectorVersion) | AppState::bit(F::extensionColors);
    if (fields & keyFields) requestRender();
}

void TreemapView::syncContent() {
    const std::optional<EmptyState> empty = emptyState();
    if (empty) empty_->setTexts(*empty);
    content_->setVisible(!empty);
    empty_->setVisible(empty.has_value());
    const NodeRef& focus = state_.focus();
    chart_->setAccessibleName(QStringLiteral("Treemap of ") + (focus ? display(*focus) : QString()));
    // There is no chart to draw for, so pending work is dropped.
    if (empty) model_->cancel();
}

void TreemapView::requestRender() {
    // Nothing is made for a chart that is not on screen; showing it asks again.
    if (!chart_->isVisible()) {
        model_->cancel();
        return;
    }
    // The key joins the state with the chart's logical size and device ratio, so a change in any
    // of them gives a different picture.
    model_->refresh(model_->keyFor(QSizeF(chart_->size()), chart_->devicePixelRatioF()));
}

bool TreemapView::isInTree(const NodeRef& node) const { return node && state_.isInsideTree(node.get()); }

void TreemapView::handleHover(QPointF point) {
    const NodeRef node = model_->updateHover(point, QSizeF(chart_->size()));
    // Nothing clears these when the pointer leaves, so a later menu or drag still has its target.
    if (node != menuNode_) menuNode_ = node;
    if (model_->hoverFolder() != menuFolder_) menuFolder_ = model_->hoverFolder();
}

void TreemapView::handleHoverEnded() { model_->clearHover(); }

void TreemapView::handleTap(QPointF point) {
    const std::shared_ptr<const TreemapLayout>& layout = model_->layout();
    if (!layout) return;
    const std::optional<std::int32_t> cell = model_->cellAt(point, QSizeF(chart_->size()));
    if (!cell) return;
    // The root cell shows the focus; a rest cell selects the folder it belongs to.
    const NodeRef& node = layout->nodes[static_cast<std::size_t>(*cell)];
    if (isInTree(node)) state_.select(node);
}

void TreemapView::handleDoubleTap(QPointF point) {
    // A null target means the point is not over anything to zoom into.
    if (NodeRef target = model_->zoomTarget(point, QSizeF(chart_->size()))) state_.navigate(target);
}

std::vector<std::string> TreemapView::dragPaths() const {
    // Nodes that are out of the tree, or the scan's root (no parent), give no paths, so no drag
    // starts.
    if (!isInTree(menuNode_) || !menuNode_->parent()) return {};
    return {menuNode_->url()};
}

void TreemapView::startDrag() {
    const std::vector<std::string> paths = dragPaths();
    if (paths.empty()) return;
    const QPixmap preview = dragPreview(*menuNode_, display(*menuNode_), palette(), devicePixelRatioF());
    // The hotspot sits 12 px in, over the symbol, and halfway down the plate.
    dragItems(chart_, paths, preview, QPoint(12, qRound(preview.deviceIndependentSize().height() / 2)));
}

void TreemapView::handleContextMenu(QPoint globalPos) {
    NodeRef node = isInTree(menuNode_) ? menuNode_ : nullptr;
    NodeRef folder = isInTree(menuFolder_) ? menuFolder_ : nullptr;
    // Nothing is emitted when neither node is still in the tree.
    if (node || folder) emit contextMenuRequested(std::move(node), std::move(folder), globalPos);
}

} // namespace plenwick
