/*
 * Builds the Startup Items page and keeps it in step with its model. The constructor lays out the
 * bar, the header and a two-page stack, then wires the model's changed signal to modelChanged.
 * modelChanged decodes the field bits and calls updateHeader, rebuildList, showItemStates or
 * updateErrorAlert as each change needs. rebuildList makes every section and row again from a
 * fresh listing of the items filtered by the search, keeping the scroll position and the focused
 * item across the swap. Row actions reach the model through makeRow's callbacks, and a removal
 * waits for a window-modal confirmation; a failed change is shown in a single error alert that
 * follows the model's actionError.
 */
#include "startupview/StartupItemsView.h"

#include "startupview/StartupItemRow.h"
#include "startupview/StartupItemsSection.h"
#include "startupview/StartupItemsTexts.h"
#include "startupview/StartupSwitch.h"

#include "services/Formatters.h"
#include "shell/ActivitySpinner.h"
#include "shell/Divider.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"


#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plenwick {

using Field = StartupItemsModel::Field;

// The large symbol of the placeholder over the list.
class PlaceholderSymbol final : public QWidget {
public:
    explicit PlaceholderSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(44, 44); }
    // Stores the symbol and schedules a repaint; rebuildList switches it between the checkmark for
    // an empty list and the magnifying glass for a search without results.
    void setSymbol(Symbol symbol) {
        symbol_ = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The symbol fills the whole 44×44 widget in the palette's secondary colour, so it follows
        // palette changes on each repaint.
        drawSymbol(p, symbol_, QRectF(rect()), shellSecondaryColor(palette()));
    }

private:
    Symbol symbol_ = Symbol::checkmarkCircle;
};

namespace {

// The header's symbol: the power glyph in white on an accent disc.
class PowerSymbol final : public QWidget {
public:
    explicit PowerSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The white disc goes down first, its radius 0.42 of the side (about 14.3 px on the 34 px
        // widget), so whatever the accent symbol leaves unpainted inside it shows white.
        p.drawEllipse(box.center(), box.width() * 0.42, box.height() * 0.42);
        drawSymbol(p, Symbol::powerCircleFill, box, shellAccentColor(palette()));
    }
};

} // namespace

// The header's line under the title: secondary body text that wraps, so that a
// sentence in place of the count is read whole.
class StartupCountLine final : public QWidget {
public:
    explicit StartupCountLine(QWidget* parent) : QWidget(parent) {
        setFont(shellFont(ShellTextStyle::body));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        // Height for width lets the header's layout give the wrapped text as many lines as the
        // width it hands out needs.
        setSizePolicy(policy);
    }
    const QString& text() const noexcept { return text_; }
    void setText(const QString& text) {
        // Equal text returns early, so no relayout or repaint is asked for.
        if (text == text_) return;
        text_ = text;
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return std::max(fontMetrics().height(),
                        fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000), flags, text_).height());
    }
    QSize sizeHint() const override {
        // Prefers the text's one-line width plus one pixel, capped at 560: a 300 px sentence asks
        // for 301, and a longer one asks for 560 and wraps to the height measured at that width.
        const int width = std::min(fontMetrics().horizontalAdvance(text_) + 1, 560);
        return {width, heightForWidth(width)};
    }
    // Width 0 lets the header squeeze the line, which then wraps to more height.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(shellSecondaryColor(palette()));
        painter.drawText(rect(), flags, text_);
    }

private:
    // Shared by measuring and painting, so the painted wrap matches the height the layout gave.
    static constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QString text_;
};

namespace {

ShellText* textLine(const QString& text, ShellTextStyle style, std::optional<QFont::Weight> weight, QWidget* parent,
                    bool secondary = false, Qt::Alignment alignment = Qt::AlignLeft) {
    // The parent owns the new text; secondary picks the dimmer tone for captions such as the
    // loading sentence.
    auto* line = new ShellText(text, parent);
    line->setTextStyle(style, weight);
    line->setTone(secondary ? ShellText::Tone::secondary : ShellText::Tone::primary);
    line->setAlignment(alignment);
    return line;
}

// An alert of the window, wide enough for a sentence per line.
QMessageBox* makeAlert(QWidget* parent) {
    auto* box = new QMessageBox(parent);
    // Window-modal blocks this window only, and open() returns at once; callers delete the box
    // themselves when it finishes.
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label, QLabel#qt_msgbox_informativelabel { min-width: 340px; }"));
    return box;
}

QToolButton* barButton(Symbol symbol, const QString& label, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbolIcon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolTip(help);
    button->setAutoRaise(true);
    // Icon only, so the label reaches users through the accessible name, and the help through the
    // tooltip.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

} // namespace

StartupItemsView::StartupItemsView(std::unique_ptr<StartupItemsModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setMinimumSize(minimumWidth, minimumHeight);
    setAccessibleName(StartupItemsTexts::title);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The bar: the Refresh button, then the filter field.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 7, 12, 7);
    bar->setSpacing(6);
    // The stretch first pushes the Refresh button and the filter to the right edge.
    bar->addStretch(1);
    refreshButton_ = barButton(Symbol::arrowClockwise, StartupItemsTexts::refreshButton, StartupItemsTexts::refreshHelp, this);
    connect(refreshButton_, &QToolButton::clicked, this, [this] { model_->refresh(); });
    bar->addWidget(refreshButton_);
    filter_ = new QLineEdit(this);
    filter_->setPlaceholderText(StartupItemsTexts::filterPrompt);
    filter_->setAccessibleName(StartupItemsTexts::filterPrompt);
    filter_->setClearButtonEnabled(true);
    filter_->addAction(symbolIcon(Symbol::magnifyingGlass), QLineEdit::LeadingPosition);
    filter_->setFixedWidth(200);
    // Typing goes through setSearch, whose early return on equal text keeps setSearch's own
    // setText from looping back.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    bar->addWidget(filter_);
    page->addLayout(bar);
    page->addWidget(new Divider(Qt::Horizontal, this));

    // The header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    header->setSpacing(14);
    header->addWidget(new PowerSymbol(this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLine(StartupItemsTexts::title, ShellTextStyle::title2, QFont::DemiBold, this));
    countLine_ = new StartupCountLine(this);
    titles->addWidget(countLine_);
    header->addLayout(titles);
    header->addStretch(1);
    headerSpinner_ = new ActivitySpinner(16, this);
    header->addWidget(headerSpinner_, 0, Qt::AlignVCenter);
    page->addLayout(header);
    page->addWidget(new Divider(Qt::Horizontal, this));

    // Before the first load, only the loading page; then the list with its placeholder.
    stack_ = new QStackedWidget(this);
    // Index 0 of the stack; updateHeader picks index 1 once hasLoaded is true.
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ActivitySpinner(28, loading), 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(8);
    loadingColumn->addWidget(
        textLine(StartupItemsTexts::loadingText, ShellTextStyle::body, std::nullopt, loading, true, Qt::AlignCenter));
    loadingColumn->addStretch(1);
    stack_->addWidget(loading);

    auto* listPage = new QWidget(stack_);
    auto* grid = new QGridLayout(listPage);
    grid->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(listPage);
    // The content follows the viewport's width, so rows never need a horizontal scroll bar.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listContent_ = new QWidget(scroll_);
    listLayout_ = new QVBoxLayout(listContent_);
    listLayout_->setContentsMargins(20, 16, 20, 20);
    listLayout_->setSpacing(20);
    scroll_->setWidget(listContent_);
    grid->addWidget(scroll_, 0, 0);

    // The placeholder shares grid cell (0, 0) with the scroll area and so lies over the list.
    placeholder_ = new QWidget(listPage);
    // Clicks go through the placeholder to the list underneath.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* placeholderColumn = new QVBoxLayout(placeholder_);
    placeholderColumn->addStretch(1);
    placeholderSymbol_ = new PlaceholderSymbol(placeholder_);
    placeholderColumn->addWidget(placeholderSymbol_, 0, Qt::AlignHCenter);
    placeholderColumn->addSpacing(6);
    // Left empty here; rebuildList fills in the title and text for whichever overlay the listing
    // asks for.
    placeholderTitle_ = textLine({}, ShellTextStyle::title3, QFont::Bold, placeholder_, false, Qt::AlignCenter);
    placeholderColumn->addWidget(placeholderTitle_);
    placeholderText_ = textLine({}, ShellTextStyle::body, std::nullopt, placeholder_, true, Qt::AlignCenter);
    placeholderColumn->addWidget(placeholderText_);
    placeholderColumn->addStretch(1);
    grid->addWidget(placeholder_, 0, 0);
    stack_->addWidget(listPage);
    page->addWidget(stack_, 1);

    connect(model_.get(), &StartupItemsModel::changed, this, &StartupItemsView::modelChanged);
    // Coming back to the program looks again, unless a load runs or none has finished.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && model_->hasLoaded() && !model_->isLoading()) model_->refresh();
    });

    // Both run once here, so the widgets match the model as it was handed in before any changed
    // signal arrives.
    updateHeader();
    rebuildList();
}

StartupItemsView::~StartupItemsView() = default;

void StartupItemsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Only the first show starts a load, and a zero timer lets the show finish and the window
    // paint first; a model that has already loaded is not asked again.
    QTimer::singleShot(0, this, [this] {
        if (!model_->hasLoaded()) model_->refresh();
    });
}

void StartupItemsView::modelChanged(quint64 fields) {
    // fields is a mask of StartupItemsModel::bit values; a change of isLoading alone refreshes the
    // header and, once loading has ended, the switches.
    const auto has = [fields](Field field) { return (fields & StartupItemsModel::bit(field)) != 0; };
    if (has(Field::isLoading) || has(Field::hasLoaded) || has(Field::items)) updateHeader();
    // busy rebuilds too, since makeRow reads an item's busy state only when it makes the row.
    if (has(Field::items) || has(Field::hasLoaded) || has(Field::busy)) rebuildList();
    // A load that found nothing changed rebuilds no row: a switch flipped for a change
    // that failed goes back to what the item's state is.
    else if (has(Field::isLoading) && !model_->isLoading()) showItemStates();
    if (has(Field::actionError)) updateErrorAlert();
}

void StartupItemsView::setSearch(const QString& text) {
    // Equal text returns early, which also ends the loop when setText below emits textChanged.
    if (text == search_) return;
    search_ = text;
    // Only when the call came from elsewhere than the field, which then shows the same text.
    if (filter_->text() != text) filter_->setText(text);
    rebuildList();
}

QString StartupItemsView::countLineText() const { return countLine_->text(); }
bool StartupItemsView::showsLoadingPage() const { return stack_->currentIndex() == 0; }
bool StartupItemsView::showsHeaderSpinner() const { return !headerSpinner_->isHidden(); }
QString StartupItemsView::placeholderTitle() const {
    // Empty while the placeholder is hidden, whatever text its title still holds.
    return placeholder_->isHidden() ? QString() : placeholderTitle_->text();
}

std::vector<StartupItemsSection*> StartupItemsView::sections() const {
    return sections_;
}

std::vector<StartupItemRow*> StartupItemsView::rows() const {
    std::vector<StartupItemRow*> found;
    for (StartupItemsSection* section : sections_)
        for (StartupItemRow* row : section->findChildren<StartupItemRow*>()) found.push_back(row);
    return found;
}

void StartupItemsView::updateHeader() {
    countLine_->setText(StartupItemsTexts::countLine(model_->hasLoaded(), model_->items(), model_->leftoverCount()));
    // Only during a reload: the first load shows the loading page's own spinner instead.
    headerSpinner_->setVisible(model_->isLoading() && model_->hasLoaded());
    // No second refresh can be asked for while one runs.
    refreshButton_->setEnabled(!model_->isLoading());
    stack_->setCurrentIndex(model_->hasLoaded() ? 1 : 0);
}

QWidget* StartupItemsView::makeRow(const StartupItem& item) {
    // The callbacks can run after the view is gone; the guarded pointer turns them into no-ops
    // then.
    QPointer<StartupItemsView> self(this);
    // busy is read once here; a change in busy rebuilds the list, and with it this row.
    const bool busy = model_->busy().count(item.id()) > 0;
    return new StartupItemRow(
        item, busy,
        [self, item](bool enabled) {
            // Later, so the row that called is not rebuilt under its own feet.
            QTimer::singleShot(0, self, [self, item, enabled] {
                if (!self) return;
                self->model_->setEnabled(item, enabled);
                // Nothing follows a dismissed password prompt (or a change not made): the
                // switch shows the state again. Otherwise the load that follows the
                // change, or the end of its background work, sets it.
                if (self && !self->model_->isLoading() && self->model_->busy().count(item.id()) == 0)
                    self->showItemStates();
            });
        },
        [self, item] {
            // The item is a copy taken when the row was made, so the confirmation names the item
            // as the row showed it.
            if (self) self->requestRemoval(item);
        });
}

void StartupItemsView::rebuildList() {
    listing_ = StartupItemsListing::make(model_->items(), search_);
    // Saved before the old rows go, while the scroll range is still theirs.
    const int scrollPosition = scroll_->verticalScrollBar()->value();
    // A row going away with the focus would hand it on to the next widget, and the
    // list would scroll to that one: the focus leaves first, and comes back to the
    // same item's new row.
    std::optional<std::string> focusedItem;
    if (QWidget* focused = QApplication::focusWidget(); focused && listContent_->isAncestorOf(focused)) {
        for (QWidget* w = focused; w && w != listContent_; w = w->parentWidget())
            if (auto* row = qobject_cast<StartupItemRow*>(w)) focusedItem = row->item().id();
        // listContent_ survives the rebuild, so focus waits there without scrolling anything.
        listContent_->setFocus(Qt::OtherFocusReason);
    }
    // Paints are held off while the old rows go and the new ones come, so no half-built list is
    // drawn.
    listContent_->setUpdatesEnabled(false);
    while (QLayoutItem* child = listLayout_->takeAt(0)) {
        if (QWidget* widget = child->widget()) {
            // Hidden at once so the old rows leave the screen now; the event loop destroys them
            // afterwards, and deleting the layout item leaves its widget alone.
            widget->hide();
            widget->deleteLater();
        }
        delete child;
    }
    // The old pointers go with their widgets; sections_ holds only the new listing's sections.
    sections_.clear();
    for (const StartupItemsListing::Section& section : listing_.sections) {
        sections_.push_back(
            new StartupItemsSection(section, [this](const StartupItem& item) { return makeRow(item); }, listContent_));
        listLayout_->addWidget(sections_.back());
        // Shown at once: left to the layout, it would show later, and the list, empty
        // meanwhile, would lose its scroll position.
        sections_.back()->show();
    }
    listLayout_->addStretch(1);
    listContent_->setUpdatesEnabled(true);
    // The new rows laid out now, so the scroll range is theirs before the position is set.
    listLayout_->activate();
    // The scroll bar clamps the value to the new range: a saved 900 against a new maximum of 400
    // lands at 400.
    scroll_->verticalScrollBar()->setValue(scrollPosition);
    if (focusedItem)
        for (StartupItemRow* row : rows())
            if (row->item().id() == *focusedItem && row->enabledSwitch() && row->enabledSwitch()->isEnabled())
                row->enabledSwitch()->setFocus(Qt::OtherFocusReason);

    switch (listing_.overlay) {
    case StartupItemsListing::Overlay::none:
        placeholder_->hide();
        break;
    case StartupItemsListing::Overlay::noItems:
        placeholderSymbol_->setSymbol(Symbol::checkmarkCircle);
        placeholderTitle_->setText(StartupItemsTexts::noItemsTitle);
        placeholderText_->setText(StartupItemsTexts::noItemsText);
        placeholder_->show();
        break;
    case StartupItemsListing::Overlay::noSearchResults:
        placeholderSymbol_->setSymbol(Symbol::magnifyingGlass);
        // The search is shown as typed, blanks included, between curly quotes.
        placeholderTitle_->setText(QStringLiteral("No Results for “") + search_ + QStringLiteral("”"));
        placeholderText_->setText(QStringLiteral("Check the spelling or try a new search."));
        placeholder_->show();
        break;
    }
}

void StartupItemsView::requestRemoval(const StartupItem& item) {
    if (confirmation_) return; // one question at a time
    // Kept until the alert finishes, so pendingRemoval() names the item waiting for an answer.
    pendingRemoval_ = item;
    confirmation_ = makeAlert(this);
    confirmation_->setText(StartupItemsTexts::confirmTitle(item));
    confirmation_->setInformativeText(QString::fromStdString(alertText(StartupItemsTexts::confirmMessage(item).toStdString())));
    QPushButton* destructive = confirmation_->addButton(StartupItemsTexts::confirmButton(item), QMessageBox::DestructiveRole);
    QPushButton* cancel = confirmation_->addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so neither Enter nor Escape removes
    // anything.
    confirmation_->setDefaultButton(cancel);
    confirmation_->setEscapeButton(cancel);
    connect(confirmation_, &QMessageBox::finished, this, [this, destructive] {
        // The clicked button is read before the box is scheduled for deletion.
        const bool confirmed = confirmation_->clickedButton() == destructive;
        // A moved-from optional stays engaged, hence the reset, so pendingRemoval() reads empty
        // from here on.
        const std::optional<StartupItem> item = std::move(pendingRemoval_);
        pendingRemoval_.reset();
        confirmation_->deleteLater();
        // Cleared before remove runs, so a new removal request is no longer turned away.
        confirmation_ = nullptr;
        if (confirmed && item) model_->remove(*item);
    });
    confirmation_->open();
}

void StartupItemsView::updateErrorAlert() {
    const std::optional<StartupActionError>& error = model_->actionError();
    // No error left: the open alert, if any, is closed.
    if (!error) {
        if (errorAlert_) errorAlert_->close();
        return;
    }
    if (!errorAlert_) {
        errorAlert_ = makeAlert(this);
        QPushButton* ok = errorAlert_->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        errorAlert_->setDefaultButton(ok);
        errorAlert_->setEscapeButton(ok);
        // On finishing, the alert is dropped and the model's error cleared, so a later error opens
        // a new alert.
        connect(errorAlert_, &QMessageBox::finished, this, [this] {
            errorAlert_->deleteLater();
            errorAlert_ = nullptr;
            model_->setActionError(std::nullopt);
        });
        errorAlert_->setText(StartupItemsTexts::errorAlertTitle(*error));
        errorAlert_->setInformativeText(QString::fromStdString(alertText(StartupItemsTexts::errorAlertText(*error).toStdString())));
        errorAlert_->open();
        return;
    }
    // An error arriving while the alert is open replaces its texts in place instead of stacking a
    // second alert.
    errorAlert_->setText(StartupItemsTexts::errorAlertTitle(*error));
    errorAlert_->setInformativeText(QString::fromStdString(alertText(StartupItemsTexts::errorAlertText(*error).toStdString())));
}

void StartupItemsView::showItemStates() {
    // Each row sets its switch back from its own item, undoing any flip the model did not carry
    // out.
    for (StartupItemRow* row : rows()) row->showItemState();
}

} // namespace plenwick
