/*
 * Builds one row of the startup list from its own copy of the item. The row shows the icon, the
 * name with badges, an elided detail line, a spinner while busy, a switch when the item can be
 * toggled, and an actions button. The row changes nothing itself: clicking the switch and choosing
 * a removal entry only call the callbacks passed in, and a busy row disables both controls. The
 * actions menu is built once at construction, while the context menu is built afresh on each
 * right-click and deletes itself when it closes.
 */
#include "startupview/StartupItemRow.h"

#include "startupview/StartupBadge.h"
#include "startupview/StartupItemIcon.h"
#include "startupview/StartupItemRowTexts.h"
#include "startupview/StartupItemsTexts.h"
#include "startupview/StartupSwitch.h"

#include "shell/ActivitySpinner.h"
#include "shell/FileActions.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"


#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <sys/stat.h>

namespace plenwick {
namespace {

// True when stat succeeds for any kind of file; a missing path or a broken symlink gives false.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

ShellText* line(const QString& text, ShellTextStyle style, std::optional<QFont::Weight> weight, ShellText::Tone tone,
               Qt::TextElideMode elide, QWidget* parent) {
    auto* shown = new ShellText(text, parent);
    shown->setTextStyle(style, weight);
    shown->setTone(tone);
    shown->setElideMode(elide);
    shown->setAlignment(Qt::AlignLeft);
    return shown;
}

} // namespace

StartupItemRow::StartupItemRow(StartupItem item, bool isBusy, std::function<void(bool)> setEnabled,
                               std::function<void()> remove, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), isBusy_(isBusy), setEnabled_(std::move(setEnabled)),
      remove_(std::move(remove)) {
    setAccessibleName(StartupItemsTexts::display(item_.name));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->setContentsMargins(0, 3, 0, 3);

    // The icon reads the Icon= value and the app path itself. The row only dims it, and only when
    // isDisabled is known to be true.
    auto* icon = new StartupItemIcon(item_, this);
    // Dimmed as it paints: an effect would paint it into an image of its own first,
    // which comes out empty (and warns) where a repaint leaves the icon no room.
    if (item_.isDisabled == true) icon->setOpacity(StartupItemRowTexts::iconOpacity(item_));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    ShellText* name = line(StartupItemsTexts::display(item_.name), ShellTextStyle::body, QFont::Medium,
                           ShellText::Tone::primary, Qt::ElideRight, this);
    // A short name keeps its own width: the badges follow it closely.
    name->setMinimumWidth(std::min(name->sizeHint().width(), name->minimumSizeHint().width()));
    titleLine->addWidget(name, 0, Qt::AlignVCenter);
    for (const StartupBadgeContent& badge : StartupItemRowTexts::badges(item_))
        titleLine->addWidget(new StartupBadge(badge, this), 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    ShellText* detail = line(StartupItemsTexts::display(item_.detailLine()), ShellTextStyle::caption, std::nullopt,
                             ShellText::Tone::secondary, Qt::ElideMiddle, this);
    // The Ignored width lets the detail line grow narrower than its text, so it elides in the
    // middle instead of widening the row. The tooltip keeps the full text.
    detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    detail->setToolTip(detail->text());
    column->addWidget(detail);
    row->addLayout(column, 1);

    if (isBusy_) row->addWidget(new ActivitySpinner(16, this), 0, Qt::AlignVCenter);

    if (item_.canToggle()) {
        switch_ = new StartupSwitch(this);
        // The switch is set from the item before its click handler is connected.
        showItemState();
        switch_->setEnabled(!isBusy_);
        switch_->setAccessibleName(StartupItemRowTexts::switchLabel);
        switch_->setToolTip(StartupItemRowTexts::switchToolTip(item_));
        // After a click the switch may show a state the item doesn't have yet; showItemState puts
        // it back.
        connect(switch_, &StartupSwitch::clicked, this, [this](bool on) {
            if (setEnabled_) setEnabled_(on);
        });
        row->addWidget(switch_, 0, Qt::AlignVCenter);
    }

    actions_ = new QToolButton(this);
    actions_->setAutoRaise(true);
    actions_->setIcon(symbolIcon(Symbol::ellipsisCircle));
    actions_->setIconSize(QSize(16, 16));
    actions_->setPopupMode(QToolButton::InstantPopup);
    // Hides the drop-down arrow that the InstantPopup mode would draw, leaving only the ellipsis
    // symbol.
    actions_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    actions_->setAccessibleName(QStringLiteral("Actions"));
    actions_->setEnabled(!isBusy_);
    // The menu is built once, so whether Reveal is enabled reflects the file system when the row
    // was made.
    actions_->setMenu(makeActionsMenu(actions_));
    row->addWidget(actions_, 0, Qt::AlignVCenter);
}

void StartupItemRow::showItemState() {
    // Only a state known to be on shows the switch on; an unknown state shows it off.
    if (switch_) switch_->setChecked(item_.isDisabled == false);
}

QMenu* StartupItemRow::makeActionsMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    const std::string url = item_.url;
    QAction* reveal =
        menu->addAction(StartupItemRowTexts::revealInFileManager, [url, parent] { revealItem(url, alertOver(parent)); });
    // Reveal is greyed out when the item's file no longer exists.
    reveal->setEnabled(exists(url));
    if (StartupItemRowTexts::offersRevealApp(item_)) {
        // offersRevealApp is true only when appURL holds a value and differs from the item's own
        // path.
        const std::string app = *item_.appURL;
        menu->addAction(StartupItemRowTexts::revealAppInFileManager, [app, parent] { revealItem(app, alertOver(parent)); });
    }
    if (const auto removeTitle = StartupItemRowTexts::removeTitle(item_)) {
        menu->addSeparator();
        // The entry holds a copy of the callback; an empty callback makes the entry do nothing.
        menu->addAction(*removeTitle, [remove = remove_] {
            if (remove) remove();
        });
    } else if (const auto refusal = StartupItemRowTexts::removalRefusal(item_)) {
        menu->addSeparator();
        menu->addAction(*refusal)->setEnabled(false);
    }
    return menu;
}

// Holds the same reveal and removal entries as the actions menu, without separators or the app
// reveal. Here Reveal stays enabled even when the file is gone.
QMenu* StartupItemRow::makeContextMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    const std::string url = item_.url;
    menu->addAction(StartupItemRowTexts::revealInFileManager, [url, parent] { revealItem(url, alertOver(parent)); });
    if (const auto removeTitle = StartupItemRowTexts::removeTitle(item_)) {
        menu->addAction(*removeTitle, [remove = remove_] {
            if (remove) remove();
        });
    } else if (const auto refusal = StartupItemRowTexts::removalRefusal(item_)) {
        menu->addAction(*refusal)->setEnabled(false);
    }
    return menu;
}

void StartupItemRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // Each right-click builds a new menu, and WA_DeleteOnClose frees it once closed. popup returns
    // at once, without waiting for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace plenwick
