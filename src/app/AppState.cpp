#include "app/AppState.h"

namespace plenwick {

AppState::AppState(AppEnvironment environment, QObject* parent)
    : QObject(parent),
      parts_(changes_, std::move(environment), {[this] { emit treeEditWillBegin(); }, [this] { emit treeEditDidEnd(); }}),
      flows_(parts_) {
    refreshVolumes();
}

AppState::~AppState() = default;

void AppState::settlePhase() {
    // The breakdown that highlighted is gone with the results.
    if (parts_.phase.settle()) parts_.presentation.restoreHighlightedColorMode();
}

void AppState::setPhase(Phase phase) {
    Operation op(*this);
    parts_.phase.set(std::move(phase));
}

void AppState::setScanVolume(std::optional<VolumeInfo> volume) {
    Operation op(*this);
    parts_.volumes.assignScanVolume(std::move(volume));
}

void AppState::refreshVolumes() {
    assertGuiThread();
    parts_.volumes.refreshVolumes();
}

void AppState::setHovered(NodeRef node) {
    Operation op(*this);
    parts_.navigation.setHovered(std::move(node));
}

void AppState::setVisualization(Visualization visualization) {
    Operation op(*this);
    parts_.presentation.setVisualization(visualization);
}

void AppState::setColorMode(ColorMode mode) {
    Operation op(*this);
    parts_.presentation.setColorMode(mode);
}

void AppState::setTypeFilter(std::optional<TypeFilter> filter) {
    Operation op(*this);
    parts_.presentation.setTypeFilter(std::move(filter));
}

void AppState::toggleTypeHighlight(const TypeFilter& filter, ColorMode target) {
    Operation op(*this);
    parts_.presentation.toggleTypeHighlight(filter, target);
}

void AppState::forgetColorModeMemory() {
    assertGuiThread();
    parts_.presentation.forgetColorModeMemory();
}

void AppState::setShowInspector(bool show) {
    Operation op(*this);
    parts_.presentation.setShowInspector(show);
}

void AppState::setQuickLookURL(std::optional<std::string> url) {
    Operation op(*this);
    parts_.presentation.setQuickLookURL(std::move(url));
}

void AppState::setPendingTrash(NodeRef node) {
    Operation op(*this);
    parts_.alerts.setPendingTrash(std::move(node));
}

void AppState::setUninstallSession(std::shared_ptr<UninstallSession> session) {
    Operation op(*this);
    parts_.alerts.setUninstallSession(std::move(session));
}

void AppState::setLastError(std::optional<std::string> message, std::optional<std::string> title) {
    Operation op(*this);
    parts_.alerts.setLastError(std::move(message), std::move(title));
}

void AppState::setSelection(NodeRef node) {
    assertGuiThread();
    Operation op(*this);
    parts_.navigation.setSelection(std::move(node));
}

void AppState::select(NodeRef node) {
    Operation op(*this);
    parts_.navigation.setSelection(node);
    if (node) parts_.presentation.previewFollows(*node);
}

void AppState::trashPending(const NodeRef& node) {
    flows_.trashMoves.trashPending(node, [this](const AppInfo& app, std::optional<std::string> trashURL) {
        flows_.uninstallEntry.offerLeftoversAfterTrash(app, std::move(trashURL));
    });
}

void AppState::chooseFolder() {
    assertGuiThread();
    // The dialog is the view's: the state never waits in a modal loop.
    emit folderChoiceRequested();
}

void AppState::goHome() {
    Operation op(*this);
    cancelScan();
    parts_.navigation.setHovered(NodeRef());
    parts_.presentation.setQuickLookURL(std::nullopt);
    parts_.alerts.setPendingTrash(NodeRef());
    parts_.phase.set(Phase::home());
    refreshVolumes();
}

void AppState::backToResults() {
    const auto kind = parts_.phase.current().kind();
    if (!root() || (kind != Phase::Kind::home && kind != Phase::Kind::failed)) return;
    setPhase(Phase::results());
}

void AppState::navigate(const NodeRef& node) {
    assertGuiThread();
    NodeRef target = parts_.navigation.stepTarget(node, root().get());
    if (!target) return;
    Operation op(*this);
    parts_.navigation.moveTo(std::move(target));
}

void AppState::goBack() {
    Operation op(*this);
    parts_.navigation.goBack(root().get());
}

void AppState::goForward() {
    Operation op(*this);
    parts_.navigation.goForward(root().get());
}

} // namespace plenwick
