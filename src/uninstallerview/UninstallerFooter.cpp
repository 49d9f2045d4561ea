/*
 * Keeps a row of footer controls in step with the session. Every control is built once. update()
 * reads the summary from uninstallerview::footer and sets visibility, texts and enabling from it.
 * Clicks go straight to the session; the controls change only on the next update().
 * activateDefault and activateCancel map Return and Escape onto whichever button currently
 * applies.
 */
#include "uninstallerview/UninstallerFooter.h"

#include "uninstallerview/UninstallerPresentation.h"

#include "shell/ActivitySpinner.h"
#include "shell/ShellProminentButton.h"
#include "shell/ShellStyle.h"
#include "shell/ShellText.h"
#include "shell/Symbols.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace plenwick {

namespace {

QString utf8Text(const std::string& utf8) { return QString::fromStdString(utf8); }

} // namespace

UninstallerFooter::UninstallerFooter(UninstallSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);

    selectAll_ = new QCheckBox(QStringLiteral("Select All"), this);
    connect(selectAll_, &QCheckBox::clicked, this, [this](bool checked) {
        QSignalBlocker quiet(selectAll_);
        // The box flipped itself before clicked fired. Undoing that under a blocker leaves the
        // tick to the session's answer, which update() writes back.
        selectAll_->setChecked(!checked);
        session_.selectAll(checked);
    });
    row->addWidget(selectAll_);
    size_ = new ShellText(QString(), this);
    size_->setTextStyle(ShellTextStyle::body, std::nullopt, true);
    size_->setTone(ShellText::Tone::secondary);
    row->addWidget(size_);
    lock_ = new QLabel(this);
    lock_->setToolTip(QString::fromUtf8(uninstallerview::adminLockHelp));
    lock_->setPixmap(symbolIcon(Symbol::lockFill, shellWithOpacity(shellSecondaryColor(palette()), 0.6))
                         .pixmap(QSize(12, 12), devicePixelRatioF()));
    row->addWidget(lock_);
    row->addStretch(1);

    progress_ = new ActivitySpinner(16, this);
    row->addWidget(progress_);
    secondary_ = new QPushButton(this);
    secondary_->setAutoDefault(false);
    connect(secondary_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(secondary_);
    primary_ = new QPushButton(this);
    primary_->setAutoDefault(false);
    connect(primary_, &QPushButton::clicked, this, [this] { session_.moveToTrash(); });
    row->addWidget(primary_);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setAutoDefault(false);
    connect(done_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(done_);

    // This runs once so the controls start out matching the session's current phase.
    update();
}

void UninstallerFooter::update() {
    const uninstallerview::Footer f = uninstallerview::footer(session_);
    // Order matters here. This first shows every control outside the finished phase, and the lines
    // below narrow that down; finished shows only Done and stops.
    for (QWidget* w : std::initializer_list<QWidget*>{selectAll_, size_, lock_, progress_, secondary_, primary_})
        w->setVisible(!f.onlyDone);
    done_->setVisible(f.onlyDone);
    if (f.onlyDone) return;

    selectAll_->setVisible(f.showsSelection);
    size_->setVisible(f.showsSelection);
    lock_->setVisible(f.showsSelection && f.showsAdminLock);
    {
        // Blocked so that copying the session's state into the box emits no signals.
        QSignalBlocker quiet(selectAll_);
        selectAll_->setChecked(f.selectAllChecked);
    }
    selectAll_->setEnabled(f.selectAllEnabled);
    size_->setText(utf8Text(f.selectedSize));
    progress_->setVisible(f.showsProgress);
    secondary_->setText(utf8Text(f.secondaryTitle));
    secondary_->setEnabled(f.secondaryEnabled);
    primary_->setText(utf8Text(f.primaryTitle));
    primary_->setEnabled(f.primaryEnabled);
    // Red when moving to the Trash, the accent colour when adding to the collector. The closing
    // button's height hint is passed along.
    makeShellProminent(primary_, f.primaryDestructive ? shellDestructiveColor() : shellAccentColor(palette()),
                       secondary_->sizeHint().height());
}

void UninstallerFooter::activateDefault() {
    // A hidden Done means not finished, so Return falls to the primary button, and does nothing
    // while that button is disabled.
    if (done_->isVisible()) done_->click();
    else if (primary_->isEnabled()) primary_->click();
}

void UninstallerFooter::activateCancel() {
    if (done_->isVisible()) done_->click();
    else if (secondary_->isEnabled()) secondary_->click();
}

// The closing button and Done both end here; the footer only asks the session to close.
void UninstallerFooter::close() {
    session_.requestClose();
}

} // namespace plenwick
