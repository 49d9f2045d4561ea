/*
 * Builds the scan-progress screen and keeps it in step with the app state. A change signal that
 * touches any watched field redraws every row from the scanprogress functions, while a one-second
 * timer redraws only the elapsed counter. Showing the screen (not the window coming back) starts
 * the timer and writes a start record, and hiding it stops the timer and writes a finish record;
 * each record is written only after a stat on a background executor. The title icon depends on
 * facts about the target and volume that are also learnt by a background stat. setFixedTime
 * freezes the clock for the rings, the bar and the elapsed value.
 */
#include "results/ScanProgressView.h"

#include "app/AppState.h"
#include "results/ScanProgressBar.h"
#include "results/ShellScanRings.h"
#include "results/ShellStatTile.h"
#include "runtime/BackgroundTask.h"
#include "runtime/Executor.h"
#include "scanner/DiskScanner.h"
#include "scanner/VolumeInfo.h"
#include "shell/AppLogo.h"
#include "shell/FileIconCache.h"
#include "shell/ShellCardBackground.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace plenwick {

namespace {

using Field = AppState::Field;

// A change signal is ignored unless it touches one of these fields, so a field read by refresh but
// missing from this set would leave stale text on screen.
constexpr AppState::Fields watchedFields = AppState::bit(Field::scanProgress) | AppState::bit(Field::scanTarget) |
                                           AppState::bit(Field::scanVolume) | AppState::bit(Field::scanStartedAt) |
                                           AppState::bit(Field::phase) | AppState::bit(Field::root) |
                                           AppState::bit(Field::volumeNames);

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A 1-point line 30 high between two counters.
class CounterDivider final : public QWidget {
public:
    CounterDivider() { setFixedSize(1, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), shellSeparatorColor(shellAppearance(palette())));
    }
};

// The rings with the logo laid over their middle.
class RingsGroup final : public QWidget {
public:
    // The logo is parented to the rings rather than to the group, so it is drawn above them and
    // fills their rect.
    RingsGroup(ShellScanRings* rings, AppLogoView* logo) : rings_(rings), logo_(logo) {
        setFixedSize(280, 280);
        rings_->setParent(this);
        logo_->setParent(rings_);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        rings_->setGeometry(rect());
        logo_->setGeometry(rings_->rect()); // the logo centres itself
    }

private:
    ShellScanRings* rings_;
    AppLogoView* logo_;
};

} // namespace

ScanProgressView::ScanProgressView(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      rings_(new ShellScanRings()),
      logo_(new AppLogoView(74)),
      icon_(new ShellIconImage(24)),
      title_(new ShellText()),
      path_(new ShellText()),
      bar_(new ScanProgressBar()),
      captionRow_(new QWidget()),
      caption_(new ShellText()),
      percent_(new ShellText()),
      cancel_(new QPushButton(QStringLiteral("Cancel Scan"))) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep the whole column centred vertically at any window
    // height.
    column->addStretch(1);
    column->addSpacing(24);

    // Rings, 28 below.
    column->addWidget(new RingsGroup(rings_, logo_), 0, Qt::AlignHCenter);
    column->addSpacing(28);

    // Title block: icon and title, the folder line; 24 at the sides, 20 below.
    title_->setTextStyle(ShellTextStyle::title2, QFont::DemiBold);
    title_->setElideMode(Qt::ElideMiddle);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addStretch(1);
    titleRow->addWidget(icon_, 0, Qt::AlignVCenter);
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    path_->setTextStyle(ShellTextStyle::caption, std::nullopt, true);
    path_->setTone(ShellText::Tone::secondary);
    path_->setElideMode(Qt::ElideMiddle);
    // Caps the folder line at 520 wide, so a long path is elided in the middle instead of widening
    // the screen.
    path_->setMaximumWidth(520);
    auto* titleBlock = new QVBoxLayout();
    titleBlock->setSpacing(6);
    titleBlock->setContentsMargins(24, 0, 24, 20);
    titleBlock->addLayout(titleRow);
    titleBlock->addWidget(path_, 0, Qt::AlignHCenter);
    column->addLayout(titleBlock);

    // Progress block, 440 wide; 22 below, less the room the card keeps for its shadow.
    const QMargins shadow = ShellCard::shadowRoom();
    auto* progress = new QWidget();
    progress->setFixedWidth(440);
    auto* progressColumn = new QVBoxLayout(progress);
    progressColumn->setSpacing(6);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->addWidget(bar_);
    for (ShellText* t : {caption_, percent_}) {
        t->setTextStyle(ShellTextStyle::caption);
        t->setTone(ShellText::Tone::secondary);
    }
    caption_->setAlignment(Qt::AlignLeft);
    caption_->setElideMode(Qt::ElideMiddle);
    percent_->setAlignment(Qt::AlignRight);
    percent_->setElideMode(Qt::ElideNone);
    auto* captionLayout = new QHBoxLayout(captionRow_);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    captionLayout->addWidget(caption_, 1);
    captionLayout->addWidget(percent_, 0);
    progressColumn->addWidget(captionRow_);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    // The card keeps room for its shadow inside its own bounds, so that room is taken off the gaps
    // to keep the visible spacing at 22 above and 26 below.
    column->addSpacing(22 - shadow.top());

    // Counter card: five tiles with dividers; 12 above and below, 8 at the sides; 26 below.
    auto* card = new ShellCard(ShellCardBackground{12, false});
    card->setPadding(QMargins(8, 12, 8, 12));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0); // the card's padding is all the room there is
    row->setSpacing(0);
    // The labels are fixed here, while values come from scanprogress::counters by index; the two
    // orders must agree, and refreshElapsed writes index 4 as Elapsed.
    const char* labels[] = {"Files", "Folders", "Found", "Unreadable", "Elapsed"};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Dividers go only between tiles, never before the first one.
        if (i > 0) row->addWidget(new CounterDivider(), 0, Qt::AlignVCenter);
        tiles_[i] = new ShellStatTile(QString(), QString::fromLatin1(labels[i]));
        row->addWidget(tiles_[i], 0, Qt::AlignVCenter);
    }
    column->addWidget(card, 0, Qt::AlignHCenter);
    column->addSpacing(26 - shadow.bottom());

    // Cancel.
    cancel_->setMinimumWidth(110);
    cancel_->setMinimumHeight(28);
    cancel_->setFont(shellFont(ShellTextStyle::body));
    // Escape clicks the button, so cancelScan runs from either the key or the mouse.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setToolTip(QStringLiteral("Stop scanning (Esc)"));
    // The button only asks the state to cancel; the screen changes when the state's phase changes.
    connect(cancel_, &QPushButton::clicked, this, [this] { state_.cancelScan(); });
    column->addWidget(cancel_, 0, Qt::AlignHCenter);

    column->addSpacing(24);
    column->addStretch(1);

    elapsedTimer_.setInterval(1000);
    connect(&elapsedTimer_, &QTimer::timeout, this, &ScanProgressView::refreshElapsed);
    connect(&state_, &AppState::changed, this, [this](quint64 fields) {
        if (!(fields & watchedFields)) return;
        refresh();
        // A new target while the screen is up; the screen coming up records its own.
        if ((fields & AppState::bit(Field::scanTarget)) && isVisible() && state_.scanTarget() != recordedTarget_) {
            // Set before recording, so a later signal carrying the same target does not record it
            // again.
            recordedTarget_ = state_.scanTarget();
            record(scanprogress::startRecord(state_.scanTarget()));
        }
    });
    // The predicate lets through only icon-ready notices for the path of the icon now shown; a
    // match makes refreshIcon fetch it again from the cache.
    whenIconReady(*this, [this](const std::string& path) {
        const std::optional<scanprogress::TargetIcon> shown = targetIcon();
        return shown && path == shown->path;
    }, [this] { refreshIcon(); });
    // Fills every row once, so the screen is complete before the first change signal arrives.
    refresh();
}

ScanProgressView::~ScanProgressView() = default;

// Passing nullopt goes back to the live clock. The timer restarts only if the screen is visible,
// because showEvent starts it otherwise.
void ScanProgressView::setFixedTime(std::optional<double> seconds) {
    fixedTime_ = seconds;
    rings_->setFixedTime(seconds);
    bar_->setFixedTime(seconds);
    if (fixedTime_) {
        elapsedTimer_.stop();
    } else if (isVisible()) {
        elapsedTimer_.start();
    }
    // Runs in both cases, so the elapsed tile shows the new time at once instead of on the next
    // tick.
    refreshElapsed();
}

// record does nothing until both an executor and a recorder are set.
void ScanProgressView::setRecentsRecorder(std::shared_ptr<Executor> executor, RecentsRecorder record) {
    recordExecutor_ = std::move(executor);
    recorder_ = std::move(record);
}

void ScanProgressView::refresh() {
    const ScanProgress progress = state_.scanProgress(); // one copy for every row
    const auto& target = state_.scanTarget();
    const auto& volume = state_.scanVolume();

    title_->setText(text(scanprogress::title(target, volume, *state_.volumeNames())));
    const QString folder = text(scanprogress::currentPathText(progress.currentPath));
    path_->setText(folder);
    // The tooltip carries the full path, since the visible line may be cut to 160 characters;
    // before the first folder there is no tooltip.
    path_->setToolTip(progress.currentPath.empty() ? QString() : text(progress.currentPath));
    // refreshIcon also starts the background check of target facts whenever the target or the
    // volume path has changed.
    refreshIcon();

    const scanprogress::ProgressBar bar = scanprogress::progressBar(target, volume, progress.bytesScanned);
    // An indeterminate bar gets nullopt, and its caption row is hidden.
    bar_->setFraction(bar.determinate ? std::optional(bar.fraction) : std::nullopt);
    captionRow_->setVisible(bar.determinate);
    caption_->setText(text(bar.caption));
    percent_->setText(text(bar.percent));

    const auto counters = scanprogress::counters(progress, elapsedSeconds());
    const QColor orange = shellOrangeColor(shellAppearance(palette()));
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setValue(text(counters[i].value));
        // A tile that has no warning gets its tint reset to nullopt, so Unreadable does not stay
        // orange after the errors are gone.
        tiles_[i]->setTint(counters[i].warning ? std::optional(orange) : std::nullopt);
    }
}

// Builds all five counters but sets only the elapsed one, leaving the others as the last refresh
// set them.
void ScanProgressView::refreshElapsed() {
    const auto counters = scanprogress::counters(state_.scanProgress(), elapsedSeconds());
    tiles_[4]->setValue(text(counters[4].value));
}

std::optional<scanprogress::TargetIcon> ScanProgressView::targetIcon() const {
    // No icon is offered until the background stat has reported, so the cache is never asked with
    // guessed facts.
    if (!facts_) return std::nullopt;
    return scanprogress::targetIcon(state_.scanTarget(), state_.scanVolume(), *facts_);
}

void ScanProgressView::checkTarget() {
    const auto& target = state_.scanTarget();
    if (!target) {
        factsFor_.reset();
        facts_.reset();
        return;
    }
    const auto& volume = state_.scanVolume();
    // The target and the volume's path together key the facts. A missing volume is keyed by an
    // empty string, which the stat below reads as no volume.
    std::pair<std::string, std::string> places{*target, volume ? volume->url : std::string()};
    // For the same places, the facts are already known or on their way, so no second stat is
    // started.
    if (factsFor_ == places) return;
    factsFor_ = places;
    // Facts for other places are dropped at once, so the icon never shows the previous target's
    // kind.
    facts_.reset();
    // A stat may wait on a slow mount: off the GUI thread, and dropped if the places changed meanwhile.
    runInBackground(
        state_.executors().utility, this,
        [places] {
            struct stat item {};
            scanprogress::TargetFacts facts;
            facts.volumeExists = !places.second.empty() && ::stat(places.second.c_str(), &item) == 0;
            // A failed stat counts as not a folder; any directory, a package included, counts as
            // one.
            facts.targetIsFolder = ::stat(places.first.c_str(), &item) == 0 && S_ISDIR(item.st_mode);
            return facts;
        },
        [this, places](scanprogress::TargetFacts facts) {
            // A result for places that changed while the stat ran is thrown away; the newer check
            // sets the facts.
            if (factsFor_ != places) return;
            facts_ = facts;
            refreshIcon();
        },
        [](std::exception_ptr) {});
}

void ScanProgressView::refreshIcon() {
    // Runs on every refresh, which costs little because checkTarget returns early when the places
    // are unchanged.
    checkTarget();
    // The icon's place is kept while the places are checked, so the title does not move.
    icon_->setVisible(state_.scanTarget().has_value());
    const std::optional<scanprogress::TargetIcon> shown = targetIcon();
    icon_->setIcon(shown ? fileIcon(shown->path, shown->isFolder, shown->extension) : QIcon());
}

double ScanProgressView::elapsedSeconds() const {
    if (fixedTime_) return *fixedTime_;
    const auto now = std::chrono::system_clock::now();
    // Until the state has a start time, the count runs from when the screen was shown, and before
    // that from now, which gives 0.
    const auto start = state_.scanStartedAt() ? *state_.scanStartedAt() : shownAt_.value_or(now);
    // Clamped at 0, so a start time ahead of the system clock shows 0 instead of a negative
    // duration.
    return std::max(0.0, std::chrono::duration<double>(now - start).count());
}

void ScanProgressView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return; // the window coming back, not the screen
    shownAt_ = std::chrono::system_clock::now();
    // A fixed time needs no ticks, so the timer stays stopped while one is set.
    if (!fixedTime_) elapsedTimer_.start();
    refresh();
    // Set here so the change handler does not record the same target a second time.
    recordedTarget_ = state_.scanTarget();
    record(scanprogress::startRecord(state_.scanTarget()));
}

void ScanProgressView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The orange of the other appearance; the constructor's own changes come before the tiles.
    if (event->type() == QEvent::PaletteChange && tiles_.back()) refresh();
}

void ScanProgressView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    // Stops ticking while the screen is hidden; showEvent restarts it.
    elapsedTimer_.stop();
    // finishRecord decides whether this records anything, and with what size.
    record(scanprogress::finishRecord(state_.phase(), state_.root(), state_.scanTarget()));
}

void ScanProgressView::record(const std::optional<scanprogress::RecentRecord>& entry) {
    // A null entry, or a recorder not yet set, records nothing.
    if (!entry || !recorder_ || !recordExecutor_) return;
    // The existence check may wait on a slow mount; the state outlives this screen,
    // so the record is made even when the screen is gone by then.
    runInBackground(
        *recordExecutor_, &state_,
        [path = entry->path] {
            struct stat item {};
            return ::stat(path.c_str(), &item) == 0;
        },
        [record = recorder_, entry = *entry](bool exists) {
            // Only a path that still exists is recorded, with the size taken when the entry was
            // made.
            if (exists) record(entry.path, entry.size);
        },
        [](std::exception_ptr) {}); // unchecked: not recorded
}

QString ScanProgressView::titleText() const { return title_->text(); }
QString ScanProgressView::pathText() const { return path_->text(); }
// Empty while the caption row is hidden, so callers never see the caption left from an earlier
// whole-volume scan.
QString ScanProgressView::captionText() const { return captionRow_->isVisibleTo(this) ? caption_->text() : QString(); }
QString ScanProgressView::percentText() const { return captionRow_->isVisibleTo(this) ? percent_->text() : QString(); }
// isVisibleTo(this) reports whether the icon is shown within this view, whatever the view's own
// visibility.
bool ScanProgressView::showsTargetIcon() const { return icon_->isVisibleTo(this); }

} // namespace plenwick
