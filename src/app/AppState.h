#pragma once
// The one state object of the main program: the scan result and everything derived
// from it, navigation, colours, the collector and the alerts. It lives on the GUI
// thread; background work reports back to it through queued calls and is applied
// only while its generation is current.
//
// Observers connect to `changed`: one signal per outermost public operation, with a
// bit per observed field that was assigned a different value (or changed in place)
// during it, emitted when the operation returns. No view ever sees a half-done state.
//
// The fields live in parts (results, navigation, presentation, alerts, ...) and the
// operations that take time in workflows (scan run, folder rescan, statistics
// updates, volume refresh), each owning its background job; the state forwards the
// operations the views call and shares its one change set with all of them.

#include "app/Alerts.h"
#include "app/AppEnvironment.h"
#include "app/FolderColors.h"
#include "app/FolderRescan.h"
#include "app/Navigation.h"
#include "app/Presentation.h"
#include "app/ScanResults.h"
#include "app/ScanRun.h"
#include "app/ScanSession.h"
#include "app/StateParts.h"
#include "app/StateChanges.h"
#include "app/TreeHardLinks.h"
#include "app/StatsUpdates.h"
#include "app/TrashMoves.h"
#include "app/TypeStatistics.h"
#include "app/UninstallEntry.h"
#include "app/ViewSettings.h"
#include "app/VolumeRefresh.h"
#include "app/Volumes.h"
#include "base/PathNames.h"
#include "runtime/GuiThread.h"
#include "scanner/Color.h"
#include "scanner/DiskScanner.h"
#include "scanner/FileNode.h"
#include "scanner/FileTypeStatsBuilder.h"
#include "scanner/TypeFilter.h"
#include "scanner/VolumeInfo.h"
#include "apps/AppInfo.h"
#include "uninstaller/Remnant.h"
#include "uninstaller/UninstallSession.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plenwick {

class AppState final : public QObject {
    Q_OBJECT

public:
    // What the main window shows.
    using Phase = WindowPhase::Phase;

    // The cache of the by-folder colours, built per focus and tree version.
    using FolderColoring = plenwick::FolderColoring;

    // One bit per observed field (StateField.h).
    using Field = StateField;
    using Fields = quint64;
    static constexpr Fields bit(Field field) noexcept { return stateBit(field); }

    explicit AppState(AppEnvironment environment = AppEnvironment::standard(), QObject* parent = nullptr);
    ~AppState() override;

    // ---- Observed fields ----
    const Phase& phase() const noexcept { return parts_.phase.current(); }
    const std::vector<VolumeInfo>& volumes() const noexcept { return parts_.volumes.volumes().volumes(); }
    const ScanProgress& scanProgress() const noexcept { return flows_.scanRun.session().progress(); }
    const std::optional<std::string>& scanTarget() const noexcept { return flows_.scanRun.session().target(); }
    const std::optional<VolumeInfo>& scanVolume() const noexcept { return parts_.volumes.volumes().scanVolume(); }
    const std::optional<std::chrono::system_clock::time_point>& scanStartedAt() const noexcept { return flows_.scanRun.session().startedAt(); }
    const NodeRef& root() const noexcept { return parts_.results.root(); }
    const NodeRef& focus() const noexcept { return parts_.navigation.focus(); }
    const NodeRef& selection() const noexcept { return parts_.navigation.selection(); }
    const NodeRef& hovered() const noexcept { return parts_.navigation.hovered(); }
    std::int64_t treeVersion() const noexcept { return parts_.results.treeVersion(); }
    const NodeSet& refreshingFolders() const noexcept { return parts_.results.refreshingFolders(); }
    Visualization visualization() const noexcept { return parts_.presentation.visualization(); }
    ColorMode colorMode() const noexcept { return parts_.presentation.colorMode(); }
    const std::optional<TypeFilter>& typeFilter() const noexcept { return parts_.presentation.typeFilter(); }
    bool showInspector() const noexcept { return parts_.presentation.showInspector(); }
    const std::optional<std::string>& quickLookURL() const noexcept { return parts_.presentation.quickLookURL(); }
    // The volumes' names by mount point (observed as volumeNames): replaced whole, so a
    // copy of the pointer is a snapshot that background work may read.
    const std::shared_ptr<const VolumeNameMap>& volumeNames() const noexcept { return parts_.volumes.volumes().names(); }
    const std::vector<FileTypeStat>& typeStats() const noexcept { return parts_.stats.statistics().stats(); }
    const ExtensionColors& extensionColors() const noexcept { return parts_.stats.statistics().extensionColors(); }
    // Counts the changes of `extensionColors` (reported with its bit), so that style
    // caches can tell them apart.
    std::int64_t extensionColorsVersion() const noexcept { return parts_.stats.statistics().extensionColorsVersion(); }
    const NodeRef& pendingTrash() const noexcept { return parts_.alerts.pendingTrash(); }
    const std::vector<NodeRef>& collector() const noexcept { return parts_.collector.items(); }
    std::int64_t collectorVersion() const noexcept { return parts_.collector.version(); }
    const CollectorLeftovers& collectorLeftovers() const noexcept { return parts_.collector.leftovers(); }
    const std::vector<NodeRef>& leftoverOffers() const noexcept { return parts_.collector.offers(); }
    // The app read for an offer (what the offer names it); none while it is read.
    const AppInfo* leftoverOfferApp(const FileNode* node) const { return parts_.collector.offeredApp(node); }
    const std::shared_ptr<UninstallSession>& uninstallSession() const noexcept { return parts_.alerts.uninstallSession(); }
    const std::optional<std::string>& lastError() const noexcept { return parts_.alerts.lastError(); }
    const std::optional<std::string>& lastErrorTitle() const noexcept { return parts_.alerts.lastErrorTitle(); }
    const std::vector<NodeRef>& navigationHistory() const noexcept { return parts_.navigation.navigationHistory(); }
    const std::vector<NodeRef>& forwardHistory() const noexcept { return parts_.navigation.forwardHistory(); }

    // ---- Unobserved fields ----
    bool hasStatsUpdates() const noexcept { return parts_.stats.statistics().hasPendingUpdates(); }
    bool isCollected(const FileNode* node) const { return parts_.collector.isCollected(node); }
    // Whether the node or one of its ancestors is collected.
    bool isCollectedOrInside(const FileNode* node) const { return parts_.collector.isCollectedOrInside(node); }
    // Whether a move of the collector to the Trash is under way (observed as collectorTrashing).
    bool isTrashingCollector() const noexcept { return parts_.collector.isTrashing(); }
    // Where views run their own background work (previews, icons, chart rendering).
    Executors executors() const noexcept { return {*parts_.environment.userInitiated, *parts_.environment.utility}; }
    // The preferences store, where views keep their layout (column widths and order).
    Preferences& preferences() const noexcept { return *parts_.environment.preferences; }

    // ---- Plain assignments by views and commands (one operation each) ----
    void setPhase(Phase phase);
    void setScanVolume(std::optional<VolumeInfo> volume);      // makes a pending scan-volume refresh stale
    void setHovered(NodeRef node);
    void setVisualization(Visualization visualization);
    void setColorMode(ColorMode mode);
    // An emptied filter gives back the colour mode its highlight replaced, unless the
    // user chose another mode meanwhile.
    void setTypeFilter(std::optional<TypeFilter> filter);
    void setShowInspector(bool show);
    void setQuickLookURL(std::optional<std::string> url);
    void setPendingTrash(NodeRef node);
    // Every assignment notifies, even of the same session. A session in collector mode
    // closes when the tree it gathers for goes.
    void setUninstallSession(std::shared_ptr<UninstallSession> session);
    void setLastError(std::optional<std::string> message, std::optional<std::string> title = std::nullopt);

    // ---- Shared operations ----
    // Selects a node (or nothing); an open preview follows a selected node.
    void select(NodeRef node);
    // Selects a node (or nothing) and leaves an open preview where it is.
    void setSelection(NodeRef node);
    // The node of the tree at `path`, or none.
    NodeRef nodeForURL(const std::string& path) const { return parts_.results.nodeForURL(path); }
    // The only way to change the collector.
    void syncCollector(std::vector<NodeRef> nodes) { flows_.collectorRules.syncCollector(std::move(nodes)); }
    // Whether following parents from `node` reaches the current root.
    bool isInsideTree(const FileNode* node) const noexcept { return parts_.results.isInsideTree(node); }

    // ---- Collector ----
    // Adds the nodes strictly inside the tree that are neither collected nor inside a
    // collected folder or another node of the call; collected items inside an added
    // folder leave. Newly collected apps may be queued for the leftover offer.
    void addToCollector(const std::vector<NodeRef>& nodes) { flows_.collectorRules.addToCollector(nodes); }
    void removeFromCollector(const NodeRef& node) { flows_.collectorRules.removeFromCollector(node); }
    // The leftovers recorded outside the scan for a collected node.
    const std::vector<Remnant>& leftovers(const FileNode* node) const {
        return parts_.collector.leftoversOf(node);
    }
    std::int64_t sizeWithLeftovers(const FileNode& node) const {
        return parts_.collector.sizeWithLeftovers(node);
    }
    // The bytes counted inside `items` of files with another name in the tree outside
    // them: moving the items to the Trash leaves those bytes on disk.
    std::int64_t bytesKeptUnderOtherNames(const std::vector<NodeRef>& items) const {
        return parts_.results.hardLinks().bytesKeptOutside(items, root().get());
    }
    // The same bytes item by item, in the order of `items`.
    std::vector<std::int64_t> bytesKeptUnderOtherNamesEach(const std::vector<NodeRef>& items) const {
        return parts_.results.hardLinks().bytesKeptOutsideEach(items, root().get());
    }
    // Answers the first offer; accepted, it opens a collector-mode session for the app.
    void respondToLeftoverOffer(bool accept) { flows_.uninstallEntry.respondToLeftoverOffer(accept); }
    // Whether an app chosen for uninstalling, or whose offer was accepted, is being
    // read: its session may open any moment, so no offer is asked meanwhile. Its end
    // is told as a change of `leftoverOffers`.
    bool isOpeningUninstallSession() const noexcept { return flows_.uninstallEntry.isReadingApp(); }

    // ---- Trash ----
    // Moves every collected item (and the leftovers recorded for the apps among them)
    // to the Trash in the background, prunes what moved and reports failures through
    // `lastError`; then calls `done` with the bytes freed. Refused while a move of the
    // collector is under way (`done` hears 0 at once).
    using TrashDone = TrashMoves::TrashDone;
    void trashCollected(TrashDone done = {}) { flows_.trashMoves.trashCollected(std::move(done)); }
    // Moves one item to the Trash in the background and prunes it; the caller has
    // cleared `pendingTrash`.
    void trashPending(const NodeRef& node);

    // ---- Rescan of one folder ----
    // Rescans the folder in place in the background (the whole target for the root).
    void rescanFolder(const NodeRef& folder) { flows_.folderRescan.rescan(folder); }

    // ---- Volumes ----
    void refreshVolumes();
    // Standardised path without trailing "/" ("/" stays). A relative path whose
    // working folder cannot be found stays as given: it matches no volume or node,
    // and its scan fails with the scanner's own error.
    static std::string normalizedPath(const std::string& path) { return normalizedPathOrSelf(path); }
    bool isWholeVolumeScan() const { return parts_.volumes.volumes().isWholeVolume(root().get()); }
    // Used space of the scanned volume that the scan attributed to no item.
    std::int64_t unattributedBytes() const { return parts_.volumes.volumes().unattributedBytes(root().get()); }
    // The name every view shows for a node: a scanned volume's root by its volume's
    // name (VolumeNameMap.h).
    std::string displayName(const FileNode& node) const {
        return plenwick::displayName(node, *parts_.volumes.volumes().names());
    }

    // ---- Scan lifecycle ----
    // A path holding a NUL byte names no file: nothing happens.
    void startScan(const std::string& path) { flows_.scanRun.start(path); }
    void cancelScan() { flows_.scanRun.cancel(); }
    // `hardLinks`: the names of the tree's files with several of them.
    void finishScan(NodeRef root, std::vector<FileTypeStat> stats, TreeHardLinks hardLinks = {}) {
        flows_.scanRun.finish(std::move(root), std::move(stats), std::move(hardLinks));
    }
    // Whole-tree statistics; empty when cancelled.
    static std::vector<FileTypeStat> computeTypeStats(const NodeRef& root, std::stop_token stop = {}) {
        return StatsUpdates::compute(root, std::move(stop));
    }

    // ---- Colours and the type highlight ----
    // A breakdown row clicked: the highlight of `filter` ends when it is the current
    // one; otherwise it starts and switches to `target`, remembering the mode it
    // replaced.
    void toggleTypeHighlight(const TypeFilter& filter, ColorMode target);
    // The breakdown shown anew starts with an empty memory.
    void forgetColorModeMemory();
    const ColorModeMemory& colorModeMemory() const noexcept { return parts_.presentation.colorModeMemory(); }
    const FolderColoring* makeFolderColoring() const { return parts_.presentation.makeFolderColoring(); }
    RGB color(const FileNode& node) const { return parts_.presentation.color(node); }
    bool matchesTypeFilter(const FileNode& node) const { return parts_.presentation.matchesTypeFilter(node); }

    // ---- User actions and navigation ----
    void chooseFolder();
    void rescanAll() { flows_.scanRun.rescanAll(); }
    void goHome();
    // Closes the results from the home page: any scan stops, the results go, the
    // volumes are read again.
    void closeResults() { flows_.upkeep.closeResults(); }
    void backToResults();
    void navigate(const NodeRef& node);
    void goBack();
    void goForward();

    // ---- Uninstall entry ----
    // Reads the app in the background, then opens an uninstall session for it;
    // refuses, with the alert "Can’t Uninstall", an app it can't read and one that
    // comes with the system. The session's view starts the search.
    void uninstallApp(const std::string& bundleURL) { flows_.uninstallEntry.uninstallApp(bundleURL); }
    // Closes the shown session, but only when it is `session`.
    void closeUninstallSession(const UninstallSession* session) { flows_.uninstallEntry.closeUninstallSession(session); }

    // ---- The parts and workflows, for tests and rare callers ----
    ScanResults& results() noexcept { return parts_.results; }
    ScanRun& scanRun() noexcept { return flows_.scanRun; }
    FolderRescan& folderRescan() noexcept { return flows_.folderRescan; }
    VolumeRefresh& volumeRefresh() noexcept { return parts_.volumes; }
    StatsUpdates& statsUpdates() noexcept { return parts_.stats; }
    CollectorRules& collectorRules() noexcept { return flows_.collectorRules; }
    TrashMoves& trashMoves() noexcept { return flows_.trashMoves; }
    TreeUpkeep& treeUpkeep() noexcept { return flows_.upkeep; }
    UninstallEntry& uninstallEntry() noexcept { return flows_.uninstallEntry; }

signals:
    void changed(quint64 fields);
    // chooseFolder asks the view for a folder to scan. The view connects it queued,
    // shows its folder dialog once the operation has returned and, unless the user
    // cancels, calls startScan with the answer.
    void folderChoiceRequested();
    // Around each `editTree`: the first before the write lock is taken, the second
    // after it was released. Both come before `changed` reports the new version.
    void treeEditWillBegin();
    void treeEditDidEnd();

private:
    // Groups everything one public operation changes into one `changed` signal. The
    // outermost one checks that it runs on the GUI thread and not from inside a
    // `changed` handler (ObservedFields.h).
    class Operation {
    public:
        explicit Operation(AppState& state, std::source_location caller = std::source_location::current()) noexcept
            : op_(state.changes_, caller) {}

    private:
        StateChanges::Operation op_;
    };

    // As the outermost operation ends: a phase that went and came back is no change,
    // and leaving the results ends the type highlight.
    void settlePhase();

    StateChanges changes_{[this](StateChanges::Fields fields) { emit changed(fields); }, [this] { settlePhase(); }};
    StateParts parts_;
    StateWorkflows flows_;
};

} // namespace plenwick
