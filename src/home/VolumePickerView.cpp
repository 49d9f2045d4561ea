/*
 * Builds the home page as a centred, scrolling column: a header, a banner back to the results, a
 * Disks grid with a card per volume and the folder card, a Tools grid and the recent scans. A
 * change to a field the page shows rebuilds the whole column and replaces the old column widget,
 * except that new figures for the same disks in the same order go into the cards already there.
 * While the page is shown, and not merely minimised, it follows mount and trash changes and app
 * activation and polls the volumes on a timer, and it drops all of these when it is hidden. A drop
 * of local files anywhere on the page can start a scan, and an overlay covers the page while a
 * drag hovers over it.
 */
#include "home/VolumePickerView.h"

#include "app/AppState.h"
#include "app/CommandShortcuts.h"
#include "app/HelperController.h"
#include "app/Preferences.h"
#include "app/RecentScans.h"
#include "home/HomeBanners.h"
#include "home/HomeBannerTransition.h"
#include "home/HomeDrop.h"
#include "home/HomeFlowGrid.h"
#include "home/HomeStyle.h"
#include "home/PathPresence.h"
#include "home/RecentScansList.h"
#include "home/ScanFolderCard.h"
#include "home/ToolCards.h"
#include "home/VolumeCard.h"
#include "platform/MotionPreference.h"
#include "platform/MountWatcher.h"
#include "platform/TrashChangeWatcher.h"
#include "runtime/BackgroundTask.h"
#include "scanner/VolumeInfo.h"
#include "shell/AppLogo.h"
#include "shell/ShellCardBackground.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace plenwick {

namespace {

// The widest the column grows; past it the stretches on both sides share the spare room.
constexpr int columnMaximumWidth = 1120;
constexpr int pageHorizontalPadding = 36;
constexpr int pageVerticalPadding = 32;
constexpr int itemSpacing = 28;
constexpr int headingSpacing = 12;
constexpr int gridSpacing = 18;

// A column item: its widget and how far its shadows reach above and below what it shows.
struct Item {
    QWidget* widget;
    // Shadow reach is taken off the gaps between items, so the visible edges of neighbouring items
    // stand itemSpacing apart.
    int bleedTop = 0;
    int bleedBottom = 0;
};

ShellText* secondaryText(const QString& text, ShellTextStyle style, QWidget* parent) {
    auto* label = new ShellText(text, parent);
    label->setTextStyle(style);
    label->setTone(ShellText::Tone::secondary);
    label->setAlignment(Qt::AlignLeft);
    return label;
}

} // namespace

HomeEnvironment HomeEnvironment::standard() {
    HomeEnvironment environment;
    environment.paths = &PathPresence::shared();
    environment.helper = &HelperController::shared();
    environment.mounts = &MountWatcher::shared();
    environment.trash = &TrashChangeWatcher::shared();
    // Asked afresh each time it is called, so a tray that appears later shows up at the next look.
    environment.systemTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    return environment;
}

VolumePickerView::VolumePickerView(AppState& state, HomeEnvironment environment, QWidget* parent)
    : QWidget(parent), state_(state), environment_(std::move(environment)) {
    setObjectName(QStringLiteral("VolumePickerView"));
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("HomeScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The backdrop is the viewport itself, painted behind the content.
    scroll_->setViewport(new HomeBackdrop);
    // The content follows the viewport's width, and there is never a horizontal scroll bar.
    scroll_->setWidgetResizable(true);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("HomeContent"));
    auto* outer = new QHBoxLayout(content_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_->setWidget(content_);
    // The backdrop shows through the content.
    content_->setAutoFillBackground(false);
    layout->addWidget(scroll_);

    // A child of the view, not of the scroll area, so it can cover the whole page once it is
    // raised.
    overlay_ = new DropToScanOverlay(this);
    overlay_->hide();

    connect(&state_, &AppState::changed, this, &VolumePickerView::onStateChanged);
    // The disks' figures are reloaded off the GUI thread (AppState's volume load).
    volumeTimer_ = new QTimer(this);
    volumeTimer_->setInterval(environment_.volumeRefreshMs);
    connect(volumeTimer_, &QTimer::timeout, this, [this] {
        // Skipped while the window is minimised or a load is still running, so refreshes never
        // pile up.
        if (!window()->isMinimized() && !state_.isLoadingVolumes()) state_.refreshVolumes();
    });
    trashSettle_ = new QTimer(this);
    trashSettle_->setSingleShot(true);
    // Each trash change restarts this single-shot timer, so a burst of changes refreshes once,
    // kTrashSettleMs after the last one.
    trashSettle_->setInterval(kTrashSettleMs);
    connect(trashSettle_, &QTimer::timeout, this, [this] { state_.refreshVolumes(); });
    // A presence change updates the cards and rows in place, without a rebuild.
    if (environment_.paths) connect(environment_.paths, &PathPresence::changed, this, &VolumePickerView::syncPresence);
    rebuild();
}

VolumePickerView::~VolumePickerView() = default;

// ---- Building the column ----

void VolumePickerView::onStateChanged(quint64 fields) {
    using F = AppState::Field;
    constexpr quint64 shown = AppState::bit(F::phase) | AppState::bit(F::root) | AppState::bit(F::collector) |
                              AppState::bit(F::scanStartedAt) | AppState::bit(F::volumes) | AppState::bit(F::treeVersion) |
                              AppState::bit(F::volumeNames);
    // A change only to fields the page does not show leaves it alone.
    if (!(fields & shown)) return;
    // The results' tree and the collector show only in the banner back to the
    // results, on the home page: a tree edit while the results show (a prune a slice
    // at a time) leaves the page as it is.
    constexpr quint64 bannerOnly = AppState::bit(F::collector) | AppState::bit(F::treeVersion);
    // True when there are results to go back to and the home page is the phase.
    const bool banner = state_.root() && state_.phase().kind() == AppState::Phase::Kind::home;
    // A change only to the tree or the collector rebuilds only while a banner is due now or showed
    // before, so its figures can update or it can go.
    if (!(fields & shown & ~bannerOnly) && !banner && !returnBanner_) return;
    // New figures of the same disks show in their cards; the page stays as it is.
    if ((fields & shown) == AppState::bit(F::volumes) && updateVolumeCards()) return;
    rebuild();
}

bool VolumePickerView::updateVolumeCards() {
    const std::vector<VolumeInfo>& volumes = state_.volumes();
    // The counts and every url must match, in order, before any card is touched, so the update is
    // all or nothing.
    if (volumes.size() != volumeCards_.size()) return false;
    for (std::size_t i = 0; i < volumes.size(); ++i)
        if (volumes[i].url != volumeCards_[i]->volume().url) return false;
    for (std::size_t i = 0; i < volumes.size(); ++i) volumeCards_[i]->setVolume(volumes[i]);
    return true;
}

QWidget* VolumePickerView::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("HomeHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new AppLogoView(74, header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new QLabel(QStringLiteral("Plenwick"), header);
    title->setFont(homeTitleFont());
    texts->addWidget(title);
    texts->addWidget(secondaryText(QStringLiteral("Choose a disk or folder to see what's taking up space."),
                                   ShellTextStyle::title3, header));
    row->addLayout(texts);
    row->setAlignment(texts, Qt::AlignVCenter);
    row->addStretch(1);
    return header;
}

QWidget* VolumePickerView::makeSection(const QString& title, QWidget* content, QWidget* parent) {
    const QMargins room = ShellCard::shadowRoom();
    auto* section = new QWidget(parent);
    // The title goes into the object name after "Section:", and columnItems reports it.
    section->setObjectName(QStringLiteral("Section:") + title);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ShellText* heading = secondaryText(title, ShellTextStyle::headline, section);
    // The heading is inset by the shadow room so it lines up with the cards' visible edges.
    heading->setContentsMargins(room.left(), 0, room.right(), 0);
    headings_.push_back(heading);
    column->addWidget(heading);
    // The cards' shadows reach above them: the gap is measured to what they show.
    column->addSpacing(headingSpacing - room.top());
    content->setParent(section);
    column->addWidget(content);
    return section;
}

void VolumePickerView::rebuild() {
    const QMargins room = ShellCard::shadowRoom();
    // The banners come and go with their transition while the page is on screen; a
    // banner that goes is pictured before its column does.
    const bool moves = isVisible() && !MotionPreference::shared().reduceMotion();
    // Grabs the banner's holder from plain, and only when motion is allowed and the banner is
    // visible; otherwise the picture is null.
    auto pictureOf = [moves](QWidget* banner) {
        return moves && banner && banner->isVisible() ? banner->parentWidget()->grab() : QPixmap();
    };
    const bool hadReturn = returnBanner_ != nullptr;
    // Taken before the old column is torn down, since the banner goes with it.
    const QPixmap returnPicture = pictureOf(returnBanner_);
    // Every pointer into the old column is cleared before the new one is built, so nothing reaches
    // the old widgets after this.
    headings_.clear();
    volumeCards_.clear();
    toolCards_.clear();
    returnBanner_ = nullptr;
    folderCard_ = nullptr;
    helperCard_ = nullptr;
    recentList_ = nullptr;
    if (column_) {
        // Whatever asked for this may be one of the old widgets: they go once it returns.
        column_->hide();
        // Taken out of the outer layout at once; deletion waits for the event loop.
        content_->layout()->removeWidget(column_);
        column_->deleteLater();
    }

    auto* column = new QWidget(content_);
    column->setObjectName(QStringLiteral("HomeColumn"));
    column->setMaximumWidth(columnMaximumWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(column);
    stack->setSpacing(0);
    // Cards keep room for their shadows beyond their visible edges, which stand at the padding.
    stack->setContentsMargins(pageHorizontalPadding - room.left(), pageVerticalPadding, pageHorizontalPadding - room.right(),
                              pageVerticalPadding);

    std::vector<Item> items;
    // Wraps a widget in a holder whose side margins equal the shadow room, so the widget lines up
    // with the cards' visible edges; the holder takes the widget's object name for columnItems.
    auto plain = [&](QWidget* widget) {
        auto* holder = new QWidget(column);
        holder->setObjectName(widget->objectName());
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(room.left(), 0, room.right(), 0);
        widget->setParent(holder);
        row->addWidget(widget);
        items.push_back({holder});
    };

    plain(makeHeader(column));

    // A banner that went leaves its picture to move out.
    auto banner = [&](QWidget* widget, bool had, const QPixmap& picture) {
        // A banner that shows now is placed; with none now but one pictured before, a transition
        // built from its picture stands in; otherwise nothing goes here.
        if (widget)
            plain(widget);
        else if (had && !picture.isNull())
            items.push_back({new HomeBannerTransition(picture, column)});
    };
    const NodeRef& root = state_.root();
    if (root && state_.phase().kind() == AppState::Phase::Kind::home) {
        returnBanner_ = new ShellReturnToResultsBanner(root, static_cast<std::int64_t>(state_.collector().size()),
                                                       state_.scanStartedAt(), state_.volumeNames(), column);
        connect(returnBanner_, &ShellReturnToResultsBanner::returnRequested, this, [this] { state_.backToResults(); });
        connect(returnBanner_, &ShellReturnToResultsBanner::closeRequested, this, &VolumePickerView::closeResults);
    }
    // The way back is there from the page's start; it goes, moving, when the results are closed.
    const bool home = state_.phase().kind() == AppState::Phase::Kind::home;
    // Away from the home phase no picture is passed, so a banner that leaves because another phase
    // took over goes without a transition.
    banner(returnBanner_, hadReturn, home ? returnPicture : QPixmap());

    // Disks.
    auto* disks = new QWidget;
    disks->setObjectName(QStringLiteral("DisksGrid"));
    auto* disksGrid = new HomeFlowGrid(210, 260, gridSpacing, gridSpacing, room, disks);
    for (const VolumeInfo& volume : state_.volumes()) {
        auto* card = new VolumeCard(volume, disks);
        // The url is captured by value, so the slot does not depend on the volumes vector that a
        // later change replaces.
        connect(card, &VolumeCard::scanRequested, this, [this, url = volume.url] { state_.startScan(url); });
        disksGrid->addWidget(card);
        volumeCards_.push_back(card);
    }
    folderCard_ = new ScanFolderCard(disks);
    connect(folderCard_, &QAbstractButton::clicked, this, [this] { state_.chooseFolder(); });
    disksGrid->addWidget(folderCard_);
    // The section's shadows reach room.bottom below it, and that is taken off the next gap; its
    // heading sits above, so nothing reaches above.
    items.push_back({makeSection(QStringLiteral("Disks"), disks, column), 0, room.bottom()});

    // Tools.
    auto* tools = new QWidget;
    tools->setObjectName(QStringLiteral("ToolsGrid"));
    auto* toolsGrid = new HomeFlowGrid(280, 420, gridSpacing, gridSpacing, room, tools);
    auto addTool = [&](const std::function<void()>& action, ToolCardContent content, const char* shortcut) {
        if (!action) return; // a tool this program lacks has no card
        auto* card = new ToolCard(std::move(content), shortcut, tools);
        // Each card keeps its own copy of the action.
        connect(card, &QAbstractButton::clicked, this, [action] { action(); });
        toolsGrid->addWidget(card);
        toolCards_.push_back(card);
    };
    addTool(environment_.uninstallApp,
            {Symbol::xmarkBinFill, ToolTint::red, QStringLiteral("Uninstall an App"),
             QStringLiteral("Remove an app along with its settings, caches and data in your home folder.")},
            shortcuts::uninstallApp);
    addTool(environment_.openStartupItems,
            {Symbol::powerCircleFill, ToolTint::green, QStringLiteral("Startup Items"),
             QStringLiteral("See and turn off apps and background jobs that start on their own.")},
            shortcuts::startupItems);
    if (environment_.helper) {
        helperCard_ = new HelperToolCard(*environment_.helper, environment_.systemTrayAvailable, tools);
        toolsGrid->addWidget(helperCard_);
    }
    // The Tools section appears only when at least one card was added; otherwise the empty grid
    // widget, which has no parent yet, is deleted outright.
    if (toolsGrid->count() > 0) {
        items.push_back({makeSection(QStringLiteral("Tools"), tools, column), 0, room.bottom()});
    } else {
        delete tools;
    }

    // Recent scans, read afresh.
    const std::vector<RecentScan> recents = RecentScans::load(state_.preferences());
    if (!recents.empty()) {
        recentList_ = new RecentScansList(recents, state_.volumeNames());
        recentList_->setObjectName(QStringLiteral("RecentScansList"));
        connect(recentList_, &RecentScansList::scanRequested, this, &VolumePickerView::scanRecent);
        connect(recentList_, &RecentScansList::removeRequested, this, &VolumePickerView::removeRecent);
        items.push_back({makeSection(QStringLiteral("Recent Scans"), recentList_, column), 0, room.bottom()});
    }

    for (std::size_t i = 0; i < items.size(); ++i) {
        // After a section that reaches 6 below itself, 28 - 6 - 0 = 22 of layout spacing leaves 28
        // between the visible edges.
        if (i > 0) stack->addSpacing(itemSpacing - items[i - 1].bleedBottom - items[i].bleedTop);
        stack->addWidget(items[i].widget);
    }
    // The stretch at the end keeps the items at the top when the page is taller than they are.
    stack->addStretch(1);

    // Deletes the old stretches and layout items; the old column was already taken out above.
    auto* outer = static_cast<QHBoxLayout*>(content_->layout());
    while (QLayoutItem* item = outer->takeAt(0)) delete item;
    // Centred, at most the column's width.
    outer->addStretch(1);
    // Stretch 1000 against 1 on each side: the column takes almost all the room up to its maximum
    // width, and the two sides then split the rest evenly.
    outer->addWidget(column, 1000);
    outer->addStretch(1);
    // At once, not on the next turn of the event loop: what is on show is what the state says.
    column->show();
    column_ = column;
    // The new cards and rows start with the current presence.
    syncPresence();
}

void VolumePickerView::syncPresence() {
    if (!environment_.paths) return;
    // Runs after each rebuild and on each presence change, for every volume card and every
    // recent-scan row.
    for (VolumeCard* card : volumeCards_) card->setMountPointExists(environment_.paths->exists(card->volume().url));
    if (recentList_)
        for (RecentScanRow* row : recentList_->rows()) row->setExists(environment_.paths->exists(row->scan().path));
}

QStringList VolumePickerView::sectionTitles() const {
    QStringList titles;
    for (ShellText* heading : headings_) titles << heading->text();
    return titles;
}

QStringList VolumePickerView::columnItems() const {
    QStringList names;
    if (!column_) return names;
    QLayout* stack = column_->layout();
    for (int i = 0; i < stack->count(); ++i)
        if (QWidget* widget = stack->itemAt(i)->widget()) names << widget->objectName();
    return names;
}

// ---- Actions ----

void VolumePickerView::closeResults() { state_.closeResults(); }

void VolumePickerView::removeRecent(const std::string& path) {
    RecentScans::remove(state_.preferences(), path);
    // Rebuilt so that the removed scan's row goes.
    rebuild();
}

void VolumePickerView::scanRecent(const std::string& path) { state_.startScan(path); }

bool VolumePickerView::acceptDroppedURLs(const QList<QUrl>& urls) {
    // Yields a folder only when the urls name one that exists; otherwise the drop is refused.
    const std::optional<std::string> folder = home::folderToScan(urls, home::isExistingFolder);
    if (!folder) return false;
    state_.startScan(*folder);
    return true;
}

void VolumePickerView::volumesDidChange() {
    // The icon cache stays: an item's icon does not change when other volumes come or go.
    if (environment_.paths) environment_.paths->refresh();
    // The volumes are reloaded off the GUI thread, and the cards update when AppState reports the
    // change.
    state_.refreshVolumes();
}

void VolumePickerView::refreshOnActivate() {
    state_.refreshVolumes();
    if (environment_.paths) environment_.paths->refresh();
    // Scans recorded meanwhile show.
    rebuild();
}

// ---- On screen ----

void VolumePickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A second show without a hide in between would double every connection, so it returns here.
    if (onScreen_) return;
    onScreen_ = true;
    if (environment_.mounts)
        subscriptions_.push_back(connect(environment_.mounts, &MountWatcher::mountsChanged, this, &VolumePickerView::volumesDidChange));
    // Trash changes only restart the settle timer; the refresh comes when it fires.
    if (environment_.trash)
        subscriptions_.push_back(connect(environment_.trash, &TrashChangeWatcher::trashChanged, trashSettle_, qOverload<>(&QTimer::start)));
    volumeTimer_->start();
    // Coming back to the app refreshes the volumes and presence and rebuilds the page.
    subscriptions_.push_back(connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) refreshOnActivate();
    }));
}

void VolumePickerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The window being minimised leaves the page on screen.
    if (event->spontaneous() || !onScreen_) return;
    onScreen_ = false;
    // Every connection made in showEvent is dropped, so nothing refreshes while the page is away.
    for (const QMetaObject::Connection& connection : subscriptions_) disconnect(connection);
    subscriptions_.clear();
    volumeTimer_->stop();
    // A refresh still pending from the trash is dropped as well.
    trashSettle_->stop();
}

void VolumePickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay always covers the whole page.
    overlay_->setGeometry(rect());
}

// ---- Drops ----

void VolumePickerView::setDropTargeted(bool targeted) {
    if (dropTargeted_ == targeted) return;
    dropTargeted_ = targeted;
    overlay_->setGeometry(rect());
    overlay_->setVisible(targeted);
    if (targeted) overlay_->raise();
}

void VolumePickerView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry local files are taken; any other passes on.
    if (!event->mimeData()->hasUrls() || !home::carriesLocalFiles(event->mimeData()->urls())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void VolumePickerView::dragMoveEvent(QDragMoveEvent* event) {
    // Moves follow the decision made on entering.
    if (dropTargeted_) event->acceptProposedAction();
    else event->ignore();
}

void VolumePickerView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void VolumePickerView::dropEvent(QDropEvent* event) {
    // The overlay goes before the drop is judged, whether or not a scan starts.
    setDropTargeted(false);
    // Where it was dropped does not matter.
    if (event->mimeData()->hasUrls() && acceptDroppedURLs(event->mimeData()->urls())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

} // namespace plenwick
