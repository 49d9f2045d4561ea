/*
 * Builds a top-level window holding only a startup-items view, which gets its own model made from
 * the given environment and fills the window with no margins.
 */
#include "mainprogram/StartupItemsWindow.h"

#include "shell/WindowCloseKeys.h"
#include "startupview/StartupItemsView.h"

#include <QVBoxLayout>

namespace plenwick {

StartupItemsWindow::StartupItemsWindow(StartupItemsModel::Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("startup-items"));
    setWindowTitle(QStringLiteral("Startup Items"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view receives the model through a unique pointer, so it owns the model.
    view_ = new StartupItemsView(std::make_unique<StartupItemsModel>(std::move(environment)), this);
    layout->addWidget(view_);
    resize(kDefaultWidth, kDefaultHeight);
    closeWithWindowKeys(*this);
}

} // namespace plenwick
