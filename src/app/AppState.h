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

#include "app/Collector.h"
#include "app/StateChanges.h"
#include "app/StateField.h"
#include "app/VolumeNameMap.h"
#include "app/WindowPhase.h"
#include "charts/ChartEnums.h"
#include "scanner/Color.h"
#include "scanner/FileNode.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <unordered_map>
#include <vector>

namespace plenwick {

struct AppEnvironment;
class CollectorEdits;
class ColorModeMemory;
struct Executors;
struct FileTypeStat;
struct FolderColoring;
class FolderRescan;
class Preferences;
struct ScanProgress;
class ScanResults;
class ScanRun;
struct TreeEditRecord;
struct StateParts;
struct StateWorkflows;
class StatsUpdates;
class TrashMoves;
struct TrashOutcome;
class TreeHardLinks;
class TreeUpkeep;
class TypeFilter;
class UninstallEntry;
class UninstallSession;
struct VolumeInfo;
class VolumeRefresh;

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

    // With the standard environment: the real disks, services and preferences.
    explicit AppState(QObject* parent = nullptr);
    explicit AppState(AppEnvironment environment, QObject* parent = nullptr);
    ~AppState() override;

    // ---- Observed fields ----
    const Phase& phase() const noexcept;
    const std::vector<VolumeInfo>& volumes() const noexcept;
    const ScanProgress& scanProgress() const noexcept;
    const std::optional<std::string>& scanTarget() const noexcept;
    const std::optional<VolumeInfo>& scanVolume() const noexcept;
    const std::optional<std::chrono::system_clock::time_point>& scanStartedAt() const noexcept;
    const NodeRef& root() const noexcept;
    const NodeRef& focus() const noexcept;
    const NodeRef& selection() const noexcept;
    const NodeRef& hovered() const noexcept;
    std::int64_t treeVersion() const noexcept;
    // While `treeEditDidEnd` is told: what the edit changed, when it kept a record.
    const TreeEditRecord* lastTreeEdit() const noexcept;
    const NodeSet& refreshingFolders() const noexcept;
    Visualization visualization() const noexcept;
    ColorMode colorMode() const noexcept;
    const std::optional<TypeFilter>& typeFilter() const noexcept;
    bool showInspector() const noexcept;
    const std::optional<std::string>& quickLookURL() const noexcept;
    // The volumes' names by mount point (observed as volumeNames): replaced whole, so a
    // copy of the pointer is a snapshot that background work may read.
    const std::shared_ptr<const VolumeNameMap>& volumeNames() const noexcept;
    const std::vector<FileTypeStat>& typeStats() const noexcept;
    const ExtensionColors& extensionColors() const noexcept;
    // Counts the changes of `extensionColors` (reported with its bit), so that style
    // caches can tell them apart.
    std::int64_t extensionColorsVersion() const noexcept;
    const NodeRef& pendingTrash() const noexcept;
    const std::vector<NodeRef>& collector() const noexcept;
    std::int64_t collectorVersion() const noexcept;
    const CollectorLeftovers& collectorLeftovers() const noexcept;
    const std::vector<NodeRef>& leftoverOffers() const noexcept;
    // The app read for an offer (what the offer names it); none while it is read.
    const AppInfo* leftoverOfferApp(const FileNode* node) const;
    const std::shared_ptr<UninstallSession>& uninstallSession() const noexcept;
    const std::optional<std::string>& lastError() const noexcept;
    const std::optional<std::string>& lastErrorTitle() const noexcept;
    const std::vector<NodeRef>& navigationHistory() const noexcept;
    const std::vector<NodeRef>& forwardHistory() const noexcept;

    // ---- Unobserved fields ----
    bool hasStatsUpdates() const noexcept;
    bool isCollected(const FileNode* node) const;
    // Whether the node or one of its ancestors is collected.
    bool isCollectedOrInside(const FileNode* node) const;
    // Whether a move of the collector to the Trash is under way (observed as collectorTrashing).
    bool isTrashingCollector() const noexcept;
    // Where views run their own background work (previews, icons, chart rendering).
    Executors executors() const noexcept;
    // The preferences store, where views keep their layout (column widths and order).
    Preferences& preferences() const noexcept;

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
    NodeRef nodeForURL(const std::string& path) const;
    // The only way to change the collector.
    void syncCollector(std::vector<NodeRef> nodes);
    // Whether following parents from `node` reaches the current root.
    bool isInsideTree(const FileNode* node) const noexcept;

    // ---- Collector ----
    // Adds the nodes strictly inside the tree that are neither collected nor inside a
    // collected folder or another node of the call; collected items inside an added
    // folder leave. Newly collected apps may be queued for the leftover offer.
    void addToCollector(const std::vector<NodeRef>& nodes);
    void removeFromCollector(const NodeRef& node);
    // The leftovers recorded outside the scan for a collected node.
    const std::vector<Remnant>& leftovers(const FileNode* node) const;
    std::int64_t sizeWithLeftovers(const FileNode& node) const;
    // The bytes counted inside `items` of files with another name in the tree outside
    // them: moving the items to the Trash leaves those bytes on disk.
    std::int64_t bytesKeptUnderOtherNames(const std::vector<NodeRef>& items) const;
    // The same bytes item by item, in the order of `items`.
    std::vector<std::int64_t> bytesKeptUnderOtherNamesEach(const std::vector<NodeRef>& items) const;
    // The same bytes for the collected items, by item (those keeping nothing left out):
    // its cost is that of the tree's names of files with several, not the collector's.
    std::unordered_map<const FileNode*, std::int64_t> collectedBytesKeptUnderOtherNames() const;
    // Answers the first offer; accepted, it opens a collector-mode session for the app.
    void respondToLeftoverOffer(bool accept);
    // Whether an app chosen for uninstalling, or whose offer was accepted, is being
    // read: its session may open any moment, so no offer is asked meanwhile. Its end
    // is told as a change of `leftoverOffers`.
    bool isOpeningUninstallSession() const noexcept;

    // ---- Trash ----
    // Moves every collected item (and the leftovers recorded for the apps among them)
    // to the Trash in the background, prunes what moved and reports failures through
    // `lastError`; then calls `done` with the bytes freed. Refused while a move of the
    // collector is under way (`done` hears 0 at once).
    using TrashDone = std::function<void(const TrashOutcome& outcome)>;
    void trashCollected(TrashDone done = {});
    // Moves one item to the Trash in the background and prunes it; the caller has
    // cleared `pendingTrash`.
    void trashPending(const NodeRef& node);

    // ---- Rescan of one folder ----
    // Rescans the folder in place in the background (the whole target for the root).
    void rescanFolder(const NodeRef& folder);

    // ---- Volumes ----
    void refreshVolumes();
    // Whether a reload of the volume list has not come back yet.
    bool isLoadingVolumes() const noexcept;
    // Standardised path without trailing "/" ("/" stays). A relative path whose
    // working folder cannot be found stays as given: it matches no volume or node,
    // and its scan fails with the scanner's own error.
    static std::string normalizedPath(const std::string& path);
    bool isWholeVolumeScan() const;
    // Used space of the scanned volume that the scan attributed to no item.
    std::int64_t unattributedBytes() const;
    // The name every view shows for a node: a scanned volume's root by its volume's
    // name (VolumeNameMap.h).
    std::string displayName(const FileNode& node) const;

    // ---- Scan lifecycle ----
    // A path holding a NUL byte names no file: nothing happens.
    void startScan(const std::string& path);
    // A folder named from outside (the command line, a second launch). While results
    // are held or a scan runs, it is scanned once it is known to be found and readable
    // (checked in the background); otherwise what is open stays as it was and the
    // error alert says why. With neither, it is scanned at once.
    void startScanIfItCan(const std::string& path);
    void cancelScan();
    // `hardLinks`: the names of the tree's files with several of them.
    void finishScan(NodeRef root, std::vector<FileTypeStat> stats);
    void finishScan(NodeRef root, std::vector<FileTypeStat> stats, TreeHardLinks hardLinks);
    // Whole-tree statistics; empty when cancelled.
    static std::vector<FileTypeStat> computeTypeStats(const NodeRef& root, std::stop_token stop = {});

    // ---- Colours and the type highlight ----
    // A breakdown row clicked: the highlight of `filter` ends when it is the current
    // one; otherwise it starts and switches to `target`, remembering the mode it
    // replaced.
    void toggleTypeHighlight(const TypeFilter& filter, ColorMode target);
    // The breakdown shown anew starts with an empty memory.
    void forgetColorModeMemory();
    const ColorModeMemory& colorModeMemory() const noexcept;
    const FolderColoring* makeFolderColoring() const;
    RGB color(const FileNode& node) const;
    bool matchesTypeFilter(const FileNode& node) const;

    // ---- User actions and navigation ----
    void chooseFolder();
    void rescanAll();
    void goHome();
    // Closes the results from the home page: any scan stops, the results go, the
    // volumes are read again.
    void closeResults();
    void backToResults();
    void navigate(const NodeRef& node);
    void goBack();
    void goForward();

    // ---- Uninstall entry ----
    // Reads the app in the background, then opens an uninstall session for it;
    // refuses, with the alert "Can’t Uninstall", an app it can't read and one that
    // comes with the system. The session's view starts the search.
    void uninstallApp(const std::string& appPath);
    // Closes the shown session, but only when it is `session`.
    void closeUninstallSession(const UninstallSession* session);

    // ---- The parts and workflows, for tests and rare callers ----
    ScanResults& results() noexcept;
    ScanRun& scanRun() noexcept;
    FolderRescan& folderRescan() noexcept;
    VolumeRefresh& volumeRefresh() noexcept;
    StatsUpdates& statsUpdates() noexcept;
    CollectorEdits& collectorEdits() noexcept;
    TrashMoves& trashMoves() noexcept;
    TreeUpkeep& treeUpkeep() noexcept;
    UninstallEntry& uninstallEntry() noexcept;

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
    std::unique_ptr<StateParts> parts_;
    std::unique_ptr<StateWorkflows> flows_;
};

} // namespace plenwick
