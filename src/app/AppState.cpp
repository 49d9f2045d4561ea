/*
 * Carries out every public call of the state by handing it to the parts that hold the fields or to
 * the workflows that run the longer jobs. Getters read those parts directly and never open an
 * Operation, so reading never emits `changed`. Setters and user actions open an Operation first,
 * so each field a part changes lands in the one shared change set and reaches observers as one
 * `changed` signal when the outermost Operation ends. Construction must go in a fixed order: the
 * change set, then the parts, which share it, then the workflows, which hold the parts.
 */
#include "app/AppState.h"

#include "app/StateParts.h"
#include "base/PathNames.h"
#include "runtime/GuiThread.h"

namespace plenwick {

AppState::AppState(QObject* parent) : AppState(AppEnvironment::standard(), parent) {}

// `changes_` is declared before `parts_`, and `parts_` before `flows_`, so each exists when the
// next is built from it. The edit hooks turn the results' tree edits into the two edit signals.
AppState::AppState(AppEnvironment environment, QObject* parent)
    : QObject(parent),
      parts_(std::make_unique<StateParts>(
          changes_, std::move(environment),
          ScanResults::EditSignals{[this] { emit treeEditWillBegin(); }, [this] { emit treeEditDidEnd(); }})),
      flows_(std::make_unique<StateWorkflows>(*parts_)) {
    // Starts a read of the volume list as soon as the parts and workflows exist, before any view
    // has asked for it.
    refreshVolumes();
}

AppState::~AppState() = default;

const AppState::Phase& AppState::phase() const noexcept { return parts_->phase.current(); }
const std::vector<VolumeInfo>& AppState::volumes() const noexcept { return parts_->volumes.volumes().volumes(); }
// Scan progress, target and start time belong to the scan run's session, not to a part, so they
// come through the workflows.
const ScanProgress& AppState::scanProgress() const noexcept { return flows_->scanRun.session().progress(); }
const std::optional<std::string>& AppState::scanTarget() const noexcept { return flows_->scanRun.session().target(); }

const std::optional<VolumeInfo>& AppState::scanVolume() const noexcept {
    return parts_->volumes.volumes().scanVolume();
}

const std::optional<std::chrono::system_clock::time_point>& AppState::scanStartedAt() const noexcept {
    return flows_->scanRun.session().startedAt();
}

const NodeRef& AppState::root() const noexcept { return parts_->results.root(); }
const NodeRef& AppState::focus() const noexcept { return parts_->navigation.focus(); }
const NodeRef& AppState::selection() const noexcept { return parts_->navigation.selection(); }
const NodeRef& AppState::hovered() const noexcept { return parts_->navigation.hovered(); }
std::int64_t AppState::treeVersion() const noexcept { return parts_->results.treeVersion(); }
const TreeEditRecord* AppState::lastTreeEdit() const noexcept { return parts_->results.lastEdit(); }
const NodeSet& AppState::refreshingFolders() const noexcept { return parts_->results.refreshingFolders(); }
Visualization AppState::visualization() const noexcept { return parts_->presentation.visualization(); }
ColorMode AppState::colorMode() const noexcept { return parts_->presentation.colorMode(); }
const std::optional<TypeFilter>& AppState::typeFilter() const noexcept { return parts_->presentation.typeFilter(); }
bool AppState::showInspector() const noexcept { return parts_->presentation.showInspector(); }

const std::optional<std::string>& AppState::quickLookURL() const noexcept {
    return parts_->presentation.quickLookURL();
}

const std::shared_ptr<const VolumeNameMap>& AppState::volumeNames() const noexcept {
    return parts_->volumes.volumes().names();
}

const std::vector<FileTypeStat>& AppState::typeStats() const noexcept { return parts_->stats.statistics().stats(); }

const ExtensionColors& AppState::extensionColors() const noexcept {
    return parts_->stats.statistics().extensionColors();
}

std::int64_t AppState::extensionColorsVersion() const noexcept {
    return parts_->stats.statistics().extensionColorsVersion();
}

const NodeRef& AppState::pendingTrash() const noexcept { return parts_->alerts.pendingTrash(); }
const std::vector<NodeRef>& AppState::collector() const noexcept { return parts_->collector.items(); }
std::int64_t AppState::collectorVersion() const noexcept { return parts_->collector.version(); }
const CollectorLeftovers& AppState::collectorLeftovers() const noexcept { return parts_->collector.leftovers(); }
const std::vector<NodeRef>& AppState::leftoverOffers() const noexcept { return parts_->collector.offers(); }
const AppInfo* AppState::leftoverOfferApp(const FileNode* node) const { return parts_->collector.offeredApp(node); }

const std::shared_ptr<UninstallSession>& AppState::uninstallSession() const noexcept {
    return parts_->alerts.uninstallSession();
}

const std::optional<std::string>& AppState::lastError() const noexcept { return parts_->alerts.lastError(); }
const std::optional<std::string>& AppState::lastErrorTitle() const noexcept { return parts_->alerts.lastErrorTitle(); }

const std::vector<NodeRef>& AppState::navigationHistory() const noexcept {
    return parts_->navigation.navigationHistory();
}

const std::vector<NodeRef>& AppState::forwardHistory() const noexcept { return parts_->navigation.forwardHistory(); }
bool AppState::hasStatsUpdates() const noexcept { return parts_->stats.statistics().hasPendingUpdates(); }
bool AppState::isCollected(const FileNode* node) const { return parts_->collector.isCollected(node); }
bool AppState::isCollectedOrInside(const FileNode* node) const { return parts_->collector.isCollectedOrInside(node); }
bool AppState::isTrashingCollector() const noexcept { return parts_->collector.isTrashing(); }

// Only the user-initiated and utility pools are handed to views; the scans executor stays with the
// scan workflows.
Executors AppState::executors() const noexcept {
    return {*parts_->environment.userInitiated, *parts_->environment.utility};
}

Preferences& AppState::preferences() const noexcept { return *parts_->environment.preferences; }
NodeRef AppState::nodeForURL(const std::string& path) const { return parts_->results.nodeForURL(path); }
void AppState::syncCollector(std::vector<NodeRef> nodes) { flows_->collectorEdits.syncCollector(std::move(nodes)); }
bool AppState::isInsideTree(const FileNode* node) const noexcept { return parts_->results.isInsideTree(node); }
void AppState::addToCollector(const std::vector<NodeRef>& nodes) { flows_->collectorEdits.addToCollector(nodes); }
void AppState::removeFromCollector(const NodeRef& node) { flows_->collectorEdits.removeFromCollector(node); }

const std::vector<Remnant>& AppState::leftovers(const FileNode* node) const {
    return parts_->collector.leftoversOf(node);
}

std::int64_t AppState::sizeWithLeftovers(const FileNode& node) const {
    return parts_->collector.sizeWithLeftovers(node);
}

std::int64_t AppState::bytesKeptUnderOtherNames(const std::vector<NodeRef>& items) const {
    // Hard links are judged against the current root, so bytes kept by names outside the scanned
    // tree are not counted here.
    return parts_->results.hardLinks().bytesKeptOutside(items, root().get());
}

std::vector<std::int64_t> AppState::bytesKeptUnderOtherNamesEach(const std::vector<NodeRef>& items) const {
    return parts_->results.hardLinks().bytesKeptOutsideEach(items, root().get());
}

// Returns at once when nothing is collected, so the hard-link table is never walked for an empty
// collector.
std::unordered_map<const FileNode*, std::int64_t> AppState::collectedBytesKeptUnderOtherNames() const {
    const Collector& collector = parts_->collector;
    if (collector.items().empty()) return {};
    // The predicate captures the collector by reference and is only used during this call.
    return parts_->results.hardLinks().bytesKeptOutsideByItem(
        [&collector](const FileNode* node) { return collector.isCollected(node); }, root().get());
}

// These forward to the workflows without opening an Operation of their own here.
void AppState::respondToLeftoverOffer(bool accept) { flows_->uninstallEntry.respondToLeftoverOffer(accept); }
bool AppState::isOpeningUninstallSession() const noexcept { return flows_->uninstallEntry.isReadingApp(); }
void AppState::trashCollected(TrashDone done) { flows_->trashMoves.trashCollected(std::move(done)); }
void AppState::rescanFolder(const NodeRef& folder) { flows_->folderRescan.rescan(folder); }
bool AppState::isWholeVolumeScan() const { return parts_->volumes.volumes().isWholeVolume(root().get()); }
std::int64_t AppState::unattributedBytes() const { return parts_->volumes.volumes().unattributedBytes(root().get()); }

std::string AppState::displayName(const FileNode& node) const {
    return plenwick::displayName(node, *parts_->volumes.volumes().names());
}

void AppState::startScan(const std::string& path) { flows_->scanRun.start(path); }
void AppState::startScanIfItCan(const std::string& path) { flows_->scanRun.startIfItCan(path); }
void AppState::cancelScan() { flows_->scanRun.cancel(); }

// Without hard links the scan finishes with an empty TreeHardLinks.
void AppState::finishScan(NodeRef root, std::vector<FileTypeStat> stats) {
    finishScan(std::move(root), std::move(stats), TreeHardLinks{});
}

void AppState::finishScan(NodeRef root, std::vector<FileTypeStat> stats, TreeHardLinks hardLinks) {
    flows_->scanRun.finish(std::move(root), std::move(stats), std::move(hardLinks));
}

const ColorModeMemory& AppState::colorModeMemory() const noexcept { return parts_->presentation.colorModeMemory(); }
const FolderColoring* AppState::makeFolderColoring() const { return parts_->presentation.makeFolderColoring(); }
RGB AppState::color(const FileNode& node) const { return parts_->presentation.color(node); }
bool AppState::matchesTypeFilter(const FileNode& node) const { return parts_->presentation.matchesTypeFilter(node); }
void AppState::rescanAll() { flows_->scanRun.rescanAll(); }
void AppState::closeResults() { flows_->upkeep.closeResults(); }
void AppState::uninstallApp(const std::string& appPath) { flows_->uninstallEntry.uninstallApp(appPath); }

void AppState::closeUninstallSession(const UninstallSession* session) {
    flows_->uninstallEntry.closeUninstallSession(session);
}

ScanResults& AppState::results() noexcept { return parts_->results; }
ScanRun& AppState::scanRun() noexcept { return flows_->scanRun; }
FolderRescan& AppState::folderRescan() noexcept { return flows_->folderRescan; }
VolumeRefresh& AppState::volumeRefresh() noexcept { return parts_->volumes; }
StatsUpdates& AppState::statsUpdates() noexcept { return parts_->stats; }
CollectorEdits& AppState::collectorEdits() noexcept { return flows_->collectorEdits; }
TrashMoves& AppState::trashMoves() noexcept { return flows_->trashMoves; }
TreeUpkeep& AppState::treeUpkeep() noexcept { return flows_->upkeep; }
UninstallEntry& AppState::uninstallEntry() noexcept { return flows_->uninstallEntry; }
// Static: it reads no state, only the given path.
std::string AppState::normalizedPath(const std::string& path) { return normalizedPathOrSelf(path); }

// A stop request cuts the computation short, and the result is then empty.
std::vector<FileTypeStat> AppState::computeTypeStats(const NodeRef& root, std::stop_token stop) {
    return StatsUpdates::compute(root, std::move(stop));
}

// Runs as the outermost Operation ends. When the phase part reports that the results were left,
// the colour mode that the type highlight replaced comes back.
void AppState::settlePhase() {
    // The breakdown that highlighted is gone with the results.
    if (parts_->phase.settle()) parts_->presentation.restoreHighlightedColorMode();
}

void AppState::setPhase(Phase phase) {
    // The Operation ends as `op` goes out of scope, and `changed` then carries the phase bit if
    // the value differed.
    Operation op(*this);
    parts_->phase.set(std::move(phase));
}

void AppState::setScanVolume(std::optional<VolumeInfo> volume) {
    Operation op(*this);
    parts_->volumes.assignScanVolume(std::move(volume));
}

bool AppState::isLoadingVolumes() const noexcept { return parts_->volumes.isLoadingVolumes(); }

// Only checks the thread; the volume part reports its own changes.
void AppState::refreshVolumes() {
    assertGuiThread();
    parts_->volumes.refreshVolumes();
}

void AppState::setHovered(NodeRef node) {
    Operation op(*this);
    parts_->navigation.setHovered(std::move(node));
}

void AppState::setVisualization(Visualization visualization) {
    Operation op(*this);
    parts_->presentation.setVisualization(visualization);
}

void AppState::setColorMode(ColorMode mode) {
    Operation op(*this);
    parts_->presentation.setColorMode(mode);
}

void AppState::setTypeFilter(std::optional<TypeFilter> filter) {
    Operation op(*this);
    parts_->presentation.setTypeFilter(std::move(filter));
}

void AppState::toggleTypeHighlight(const TypeFilter& filter, ColorMode target) {
    Operation op(*this);
    parts_->presentation.toggleTypeHighlight(filter, target);
}

void AppState::forgetColorModeMemory() {
    assertGuiThread();
    // Clears the memory without opening an Operation, so no `changed` follows.
    parts_->presentation.forgetColorModeMemory();
}

void AppState::setShowInspector(bool show) {
    Operation op(*this);
    parts_->presentation.setShowInspector(show);
}

void AppState::setQuickLookURL(std::optional<std::string> url) {
    Operation op(*this);
    parts_->presentation.setQuickLookURL(std::move(url));
}

void AppState::setPendingTrash(NodeRef node) {
    Operation op(*this);
    parts_->alerts.setPendingTrash(std::move(node));
}

void AppState::setUninstallSession(std::shared_ptr<UninstallSession> session) {
    Operation op(*this);
    parts_->alerts.setUninstallSession(std::move(session));
}

void AppState::setLastError(std::optional<std::string> message, std::optional<std::string> title) {
    Operation op(*this);
    parts_->alerts.setLastError(std::move(message), std::move(title));
}

void AppState::setSelection(NodeRef node) {
    // Checked before the Operation is opened, so a call from another thread is caught here first.
    assertGuiThread();
    Operation op(*this);
    parts_->navigation.setSelection(std::move(node));
}

// `node` is copied into the selection, not moved, because it is read again for the preview just
// below.
void AppState::select(NodeRef node) {
    Operation op(*this);
    parts_->navigation.setSelection(node);
    // Only a non-null selection moves an open Quick Look preview; selecting nothing leaves it as
    // it was.
    if (node) parts_->presentation.previewFollows(*node);
}

void AppState::trashPending(const NodeRef& node) {
    // Once the move is done, an app that was trashed leads on to the leftover offer for it, with
    // the Trash location the move reported.
    flows_->trashMoves.trashPending(node, [this](const AppInfo& app, std::optional<std::string> trashURL) {
        flows_->uninstallEntry.offerLeftoversAfterTrash(app, std::move(trashURL));
    });
}

void AppState::chooseFolder() {
    // Opens no Operation and changes no field; it only emits the request.
    assertGuiThread();
    // The dialog is the view's: the state never waits in a modal loop.
    emit folderChoiceRequested();
}

// Every step shares one Operation, so the scan stopping, the hover, preview and pending trash
// clearing, and the switch to home reach observers as a single `changed`. The root is kept, which
// is what lets `backToResults` return later.
void AppState::goHome() {
    Operation op(*this);
    // The scan is cancelled first, so no result can arrive and replace the home phase set below.
    cancelScan();
    parts_->navigation.setHovered(NodeRef());
    parts_->presentation.setQuickLookURL(std::nullopt);
    parts_->alerts.setPendingTrash(NodeRef());
    parts_->phase.set(Phase::home());
    refreshVolumes();
}

void AppState::backToResults() {
    const auto kind = parts_->phase.current().kind();
    // Only from the home page or a failure, and only when a tree is still held. For example,
    // during a scan, or after `closeResults`, nothing happens.
    if (!root() || (kind != Phase::Kind::home && kind != Phase::Kind::failed)) return;
    // Reuses the public setter, which opens its own Operation.
    setPhase(Phase::results());
}

void AppState::navigate(const NodeRef& node) {
    assertGuiThread();
    // The target is worked out before any Operation, so a step to nowhere returns without emitting
    // `changed`.
    NodeRef target = parts_->navigation.stepTarget(node, root().get());
    if (!target) return;
    Operation op(*this);
    parts_->navigation.moveTo(std::move(target));
}

void AppState::goBack() {
    Operation op(*this);
    // The navigation part gets the current root together with the history step.
    parts_->navigation.goBack(root().get());
}

void AppState::goForward() {
    Operation op(*this);
    parts_->navigation.goForward(root().get());
}

} // namespace plenwick
