/*
 * Opens at most one top-level window per identifier, each a PresentedWindow around a content
 * widget that is built only when a new window is needed. present raises a live window for the
 * identifier instead of building another; otherwise it sizes the new window, centres it on the
 * primary screen, gives it the shared actions and records it with its onClose. When a window's
 * close ends accepted it emits closed, and windowClosed drops the entry, deletes the window later
 * and then calls onClose. An entry whose window has gone counts as absent.
 */
#include "helper/WindowPresenter.h"

#include "shell/WindowCloseKeys.h"
#include "shell/WindowForward.h"
#include "startupview/StartupItemsView.h"
#include "uninstallerview/UninstallerView.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace plenwick {

PresentedWindow::PresentedWindow(const QString& identifier, const QString& title, bool resizable, QWidget* content)
    : QWidget(nullptr, Qt::Window), content_(content), resizable_(resizable) {
    // Titled, closable, minimisable; only a resizable one can be maximised.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    // Only a resizable window is offered maximise; a fixed one keeps the size its layout sets.
    if (resizable) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(title);
    // The identifier is also the object name, which windowClosed uses to find the entry.
    setObjectName(identifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // A fixed window takes the size its content asks for, and follows it.
    if (!resizable) layout->setSizeConstraint(QLayout::SetFixedSize);
    closeWithWindowKeys(*this);
}

void PresentedWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // closed is emitted only when the close event ends accepted, so only then is the entry dropped
    // and onClose run.
    if (event->isAccepted()) emit closed();
}

WindowPresenter::WindowPresenter(std::function<StartupItemsModel::Environment()> startupEnvironment,
                                 QObject* parent)
    : QObject(parent), startupEnvironment_(std::move(startupEnvironment)) {}

WindowPresenter::~WindowPresenter() {
    // The windows go with the presenter, without calling anybody back.
    for (auto& [identifier, entry] : entries_) delete entry.window.data();
}

void WindowPresenter::presentUninstaller(const QString& identifier, const QString& title, bool resizable,
                                         std::function<void()> onClose, std::shared_ptr<UninstallSession> session) {
    // The session is moved into the view only if present calls makeContent; if a window for the
    // identifier is already open, the session is released when this call returns.
    present(identifier, title, resizable, std::move(onClose),
            [&session] { return new UninstallerView(std::move(session)); });
}

void WindowPresenter::presentStartupItems(const QString& identifier, const QString& title, bool resizable,
                                          std::function<void()> onClose) {
    present(identifier, title, resizable, std::move(onClose), [this] {
        // Each new window gets a model built from a fresh call to the environment function.
        return new StartupItemsView(std::make_unique<StartupItemsModel>(startupEnvironment_()));
    });
}

void WindowPresenter::present(const QString& identifier, const QString& title, bool resizable,
                              std::function<void()> onClose, const std::function<QWidget*()>& makeContent) {
    // A live window is only brought forward: no new content is built and the new onClose is
    // discarded.
    if (const auto it = entries_.find(identifier); it != entries_.end() && it->second.window) {
        bringWindowForward(*it->second.window);
        return;
    }
    // makeContent runs only here, once per new window, and the window's layout takes the widget.
    auto* window = new PresentedWindow(identifier, title, resizable, makeContent());
    // A resizable window starts at the default size; a fixed one takes its content's size.
    if (resizable) window->resize(resizableWidth, resizableHeight);
    else window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame is centred in the screen's available area; for a 400 by 300 frame on a 1920 by
        // 1040 area at the origin, the top left lands near (760, 370).
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    // Actions added earlier through addWindowAction reach every new window too.
    window->addActions(windowActions_);
    // The window itself is captured, not its identifier, so windowClosed can tell a stale window
    // from the entry's current one.
    connect(window, &PresentedWindow::closed, this, [this, window] { windowClosed(window); });
    // Replaces any entry left behind with a null window for this identifier.
    entries_[identifier] = Entry{window, std::move(onClose)};
    bringWindowForward(*window);
}

void WindowPresenter::addWindowAction(QAction* action) {
    windowActions_.append(action);
    // Windows already open get the action as well, so every live window carries the same set.
    for (auto& [identifier, entry] : entries_)
        if (entry.window) entry.window->addAction(action);
}

void WindowPresenter::closeWindow(const QString& identifier) {
    const auto it = entries_.find(identifier);
    // close goes through closeEvent, so an accepted close ends in windowClosed and the onClose
    // call.
    if (it != entries_.end() && it->second.window) it->second.window->close();
}

PresentedWindow* WindowPresenter::window(const QString& identifier) const {
    const auto it = entries_.find(identifier);
    // Null both for an unknown identifier and for a window that has already gone.
    return it == entries_.end() ? nullptr : it->second.window.data();
}

void WindowPresenter::windowClosed(PresentedWindow* window) {
    const auto it = entries_.find(window->objectName());
    // A window that is no longer the entry's current one is ignored, so a late signal never runs
    // another window's onClose.
    if (it == entries_.end() || it->second.window != window) return;
    // onClose is moved out and the entry erased before it runs, so onClose may present a new
    // window under the same identifier.
    std::function<void()> onClose = std::move(it->second.onClose);
    entries_.erase(it);
    // The window is let go once its close has ended.
    window->deleteLater();
    if (onClose) onClose();
}

} // namespace plenwick
