/*
 * Builds the uninstall panel, which keeps a header (icon, title, path, status), a box of warning
 * banners, a phase area and a footer of buttons stacked in one column of fixed width. Every widget
 * is filled from the session: sessionChanged receives a bit mask of the session fields that
 * changed and reruns only the updates those fields feed. The phase area holds four pages, of which
 * updatePhaseArea shows just the one that uninstallerview::phaseArea picks. While the session is
 * in its working phase, an event filter on the hosting window swallows Close events and Escape.
 * The app's icon is read asynchronously, and a generation counter drops any answer that a newer
 * read has overtaken.
 */
#include "uninstallerview/UninstallerView.h"

#include "uninstallerview/AppPicture.h"
#include "uninstallerview/RemnantList.h"
#include "uninstallerview/UninstallBanner.h"
#include "uninstallerview/UninstallerFooter.h"
#include "uninstallerview/UninstallerPresentation.h"

#include "shell/ActivitySpinner.h"
#include "shell/Divider.h"
#include "shell/ShellIconImage.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"

#include "services/Formatters.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>


namespace plenwick {

namespace {

using Field = UninstallSession::Field;
using PhaseKind = UninstallSession::Phase::Kind;

// QString::fromStdString reads the bytes as UTF-8, so the session's strings keep non-ASCII names
// intact.
QString labelText(const std::string& utf8) { return QString::fromStdString(utf8); }

// The secondary colour is taken from the parent's palette, so the label must already have a parent
// widget. Callers rerun this after a palette change because the colour is copied into the label's
// own palette.
void setSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shellSecondaryColor(label->parentWidget()->palette()));
    label->setPalette(palette);
}

// The pixmap is rendered at the parent's device pixel ratio, so on a 2x screen a side of 28 draws
// 56 device pixels and stays sharp. The label is fixed to side by side.
QLabel* symbolLabel(Symbol symbol, const QColor& color, int side, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, color).pixmap(QSize(side, side), parent->devicePixelRatioF()));
    label->setFixedSize(side, side);
    return label;
}

// Fixed tints for a clean finish and for the quit-the-app banner. The orange used for problems
// comes from shellOrangeColor so that it follows the light or dark appearance.
constexpr QColor green{52, 199, 89}, blue{0, 122, 255};

} // namespace

UninstallerView::UninstallerView(std::shared_ptr<UninstallSession> session, QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
    // Only the width is fixed here; the height comes from sizeHint, which follows the content.
    setFixedWidth(viewWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    // These margins, the icon side of 52 and the spacing of 14 also enter the path width in
    // updateHeader, so they must change together.
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(14);
    icon_ = new ShellIconImage(52, this);
    header->addWidget(icon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = new ShellText(QString(), this);
    title_->setTextStyle(ShellTextStyle::title3, QFont::DemiBold);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    texts->addWidget(title_);
    // Where the app lies, so that the user sees what the move takes.
    path_ = new QLabel(this);
    path_->setTextFormat(Qt::PlainText);
    path_->setFont(shellFont(ShellTextStyle::callout));
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(path_);
    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setFont(shellFont(ShellTextStyle::body));
    texts->addWidget(status_);
    header->addLayout(texts, 1);
    root->addLayout(header);

    bannerBox_ = new QWidget(this);
    auto* bannerColumn = new QVBoxLayout(bannerBox_);
    bannerColumn->setContentsMargins(0, 0, 0, 0);
    bannerColumn->setSpacing(0);
    root->addWidget(bannerBox_);

    root->addWidget(new Divider(Qt::Horizontal, this));
    // A fixed vertical policy makes the area exactly as tall as the one visible page, so the
    // window shrinks or grows with it.
    phaseArea_ = new QWidget(this);
    phaseArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* phaseColumn = new QVBoxLayout(phaseArea_);
    phaseColumn->setContentsMargins(0, 0, 0, 0);
    phaseColumn->setSpacing(0);
    // The pages are parented to phaseArea_, so it must exist first. makeFinished also creates
    // finishedSymbol_, finishedHeadline_ and failures_, which updatePhaseArea fills later.
    progress_ = makeProgress();
    empty_ = makeEmptyState();
    list_ = new RemnantList(*session_, phaseArea_);
    // The cast holds because makeFinished builds and returns a QScrollArea.
    finished_ = static_cast<QScrollArea*>(makeFinished());
    for (QWidget* page : {progress_, empty_, static_cast<QWidget*>(list_), static_cast<QWidget*>(finished_)})
        phaseColumn->addWidget(page);
    root->addWidget(phaseArea_);
    root->addWidget(new Divider(Qt::Horizontal, this));

    // The footer must exist before the shortcuts below, which connect to it.
    footer_ = new UninstallerFooter(*session_, this);
    root->addWidget(footer_);

    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The keys act only while the focus lies within this view, so a host window's own Return
        // keeps working elsewhere.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // A key held down since the window that opened this one (the file chooser's
        // Return) repeats into it: only a fresh press moves items to the Trash.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, footer_, &UninstallerFooter::activateDefault);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, footer_, &UninstallerFooter::activateCancel);

    connect(session_.get(), &UninstallSession::changed, this, &UninstallerView::sessionChanged);
    updateHeader();
    updateBanners();
    // Passing false means the list is not rebuilt by this first pass; only the visibility of the
    // pages is set.
    updatePhaseArea(false);
}

UninstallerView::~UninstallerView() = default;

// Asks the layout for its height at the fixed width, so a status line that wraps to two lines
// raises the hint.
QSize UninstallerView::sizeHint() const { return QSize(viewWidth, layout()->totalHeightForWidth(viewWidth)); }

void UninstallerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window holding the view stays open while items are on their way to the Trash.
    if (QWidget* holder = window(); holder != this && holder != closeGuarded_) {
        if (closeGuarded_) closeGuarded_->removeEventFilter(this);
        closeGuarded_ = holder;
        holder->installEventFilter(this);
    }
    // Later shows, such as after hiding and showing the window again, do not restart anything.
    if (appeared_) return;
    appeared_ = true;
    // A session searched before it was shown is not searched again.
    if (session_->phase().kind() == PhaseKind::scanning) session_->start();
}

bool UninstallerView::eventFilter(QObject* watched, QEvent* event) {
    // Outside the working phase every event passes through untouched.
    if (watched == closeGuarded_ && session_->phase().kind() == PhaseKind::working) {
        // A dialog's Escape rejects it without a close event.
        const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (event->type() == QEvent::Close || escape) {
            // Ignoring the close event and returning true stops both the close and any further
            // handling of the event.
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Colours are baked into palettes and pixmaps when each part is filled, so a palette change reruns
// every update. Passing true also rebuilds the list when it is the visible page.
void UninstallerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateHeader();
        updateBanners();
        updatePhaseArea(true);
    }
}

void UninstallerView::sessionChanged(quint64 fields) {
    // For example, a mask with only Field::selected set refreshes the header, the list's selection
    // and the footer, but leaves the banners and the phase pages alone.
    const auto has = [fields](Field f) { return (fields & UninstallSession::bit(f)) != 0; };
    updateHeader();
    if (has(Field::phase) || has(Field::otherCopies) || has(Field::isAppRunning)) updateBanners();
    // The list is rebuilt only when the remnants themselves changed, not on a phase change alone.
    if (has(Field::phase) || has(Field::remnants)) updatePhaseArea(has(Field::remnants));
    if (has(Field::selected)) list_->updateSelection();
    footer_->update();
    // The height follows the content: a host's layout asks again; a window of its own
    // takes the new size itself.
    updateGeometry();
    if (isWindow()) {
        // The phase area's layout is activated before the root's, so the root measures the page
        // that has just been shown.
        phaseArea_->layout()->activate();
        layout()->activate();
        adjustSize();
    }
}

void UninstallerView::updateHeader() {
    std::vector<std::string> candidates;
    if (session_->iconURL()) candidates.push_back(*session_->iconURL());
    candidates.push_back(session_->app().url);
    // Another read starts only when the candidate list differs, so repeated updates with the same
    // paths do not reload the icon.
    if (candidates != iconCandidates_) {
        // The generic icon stands in until the bundle's own is read; only the newest read counts.
        if (iconCandidates_.empty()) icon_->setIcon(genericApplicationIcon());
        iconCandidates_ = candidates;
        // Each read takes a new generation number. If a second read starts before the first
        // returns, the first answer's generation no longer matches and is dropped. Setting
        // iconShown_ to the generation makes isReadingIcon false; for example, the first read
        // moves iconGeneration_ to 1 while iconShown_ stays 0 until its callback runs.
        loadAppIcon(this, std::move(candidates), [this, generation = ++iconGeneration_](QIcon icon) {
            if (generation != iconGeneration_) return;
            icon_->setIcon(icon);
            iconShown_ = generation;
        });
    }
    title_->setText(labelText(uninstallerview::title(*session_)));
    const QString path = labelText(abbreviatedPath(session_->app().url));
    // The header's text column: the view less its margins, the icon and the spacing.
    const int pathWidth = viewWidth - 2 * 20 - 52 - 14;
    // Middle elision keeps the start of the path and the bundle name at its end; the tooltip
    // carries the full path.
    path_->setText(path_->fontMetrics().elidedText(path, Qt::ElideMiddle, pathWidth));
    path_->setToolTip(path);
    setSecondary(path_);
    status_->setText(labelText(uninstallerview::statusLine(*session_)));
    setSecondary(status_);
}

void UninstallerView::updateBanners() {
    // The banners are rebuilt from scratch on each call; the vector only tracks the current ones
    // so they can be deleted here.
    for (UninstallBanner* banner : banners_) delete banner;
    banners_.clear();
    const ShellAppearance appearance = shellAppearance(*this);
    for (const uninstallerview::Banner& b : uninstallerview::banners(*session_)) {
        const bool copy = b.kind == uninstallerview::BannerKind::otherCopy;
        std::optional<QString> action;
        if (b.actionTitle) action = labelText(*b.actionTitle);
        const QColor tint = copy ? shellOrangeColor(appearance) : blue;
        // A banner for another copy gets the orange warning and no callback. Every other banner
        // gets the blue play symbol, and its action asks the session to quit the app.
        auto* banner = new UninstallBanner(symbolIcon(copy ? Symbol::warningTriangle : Symbol::playCircleFill, tint),
                                           tint, labelText(b.text), action,
                                           copy ? std::function<void()>() : [session = session_.get()] { session->quitApp(); },
                                           bannerBox_);
        bannerBox_->layout()->addWidget(banner);
        banners_.push_back(banner);
    }
    // Hiding the empty box keeps it from leaving a gap above the divider.
    bannerBox_->setVisible(!banners_.empty());
}

QWidget* UninstallerView::makeProgress() {
    auto* page = new QWidget(phaseArea_);
    // The spinner page keeps a fixed height so the window does not jump while the search runs.
    page->setFixedHeight(160);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ActivitySpinner(32, page), 0, Qt::AlignCenter);
    return page;
}

QWidget* UninstallerView::makeEmptyState() {
    auto* page = new QWidget(phaseArea_);
    page->setFixedHeight(120);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(8);
    // The stretches above and below centre the symbol and text vertically within the 120 pixels.
    layout->addStretch(1);
    layout->addWidget(symbolLabel(Symbol::sparkles, shellSecondaryColor(palette()), 28, page), 0, Qt::AlignHCenter);
    auto* label = new QLabel(QString::fromUtf8(uninstallerview::emptyText), page);
    label->setAlignment(Qt::AlignHCenter);
    setSecondary(label);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

QWidget* UninstallerView::makeFinished() {
    auto* scroll = new QScrollArea(phaseArea_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only when a long list of failures needs one.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto* headline = new QHBoxLayout;
    headline->setSpacing(6);
    finishedSymbol_ = new QLabel(content);
    headline->addWidget(finishedSymbol_);
    finishedHeadline_ = new QLabel(content);
    finishedHeadline_->setTextFormat(Qt::PlainText);
    finishedHeadline_->setFont(shellFont(ShellTextStyle::headline));
    headline->addWidget(finishedHeadline_);
    headline->addStretch(1);
    column->addLayout(headline);
    failures_ = new QLabel(content);
    failures_->setTextFormat(Qt::PlainText);
    failures_->setWordWrap(true);
    failures_->setFont(shellFont(ShellTextStyle::callout));
    failures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(failures_);
    column->addStretch(1);
    scroll->setWidget(content);
    // A transparent viewport lets the window background show through behind the outcome.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void UninstallerView::updatePhaseArea(bool remnantsChanged) {
    const uninstallerview::PhaseArea area = uninstallerview::phaseArea(*session_);
    // The list is rebuilt only when it is the page about to show; a remnants change during another
    // phase leaves it as it was.
    if (remnantsChanged && area == uninstallerview::PhaseArea::list) list_->rebuild();
    progress_->setVisible(area == uninstallerview::PhaseArea::progress);
    empty_->setVisible(area == uninstallerview::PhaseArea::empty);
    list_->setVisible(area == uninstallerview::PhaseArea::list);
    // During the Trash step the list stays visible but disabled, so the choice cannot change while
    // items move.
    list_->setEnabled(session_->phase().kind() != PhaseKind::working);
    finished_->setVisible(area == uninstallerview::PhaseArea::finished);
    // The rest only fills the outcome page.
    if (area != uninstallerview::PhaseArea::finished) return;
    // The buttons were off while the Trash step ran, which took the focus from the
    // window: Done takes it, so that Return and Escape answer again.
    if (!isAncestorOf(QApplication::focusWidget())) footer_->doneButton()->setFocus(Qt::OtherFocusReason);

    const auto& failures = session_->phase().failures();
    // Any failures value counts as a problem, whatever its text, and picks the orange tint, the
    // warning symbol and the taller area.
    const bool problems = failures.has_value();
    finished_->setFixedHeight(uninstallerview::finishedHeight(problems));
    const QColor tint = problems ? shellOrangeColor(shellAppearance(*this)) : green;
    finishedHeadline_->setText(labelText(uninstallerview::finishedHeadline(problems)));
    QPalette palette = finishedHeadline_->palette();
    palette.setColor(QPalette::WindowText, tint);
    finishedHeadline_->setPalette(palette);
    // The symbol follows the headline's text size; for example, a 15 pixel headline gives a 17
    // pixel symbol.
    const int side = shellTextPixelSize(ShellTextStyle::headline) + 2;
    finishedSymbol_->setPixmap(symbolIcon(problems ? Symbol::warningTriangle : Symbol::checkmarkCircleFill, tint)
                                   .pixmap(QSize(side, side), devicePixelRatioF()));
    failures_->setVisible(problems);
    if (problems) {
        failures_->setText(labelText(*failures));
        setSecondary(failures_);
    }
}

} // namespace plenwick
