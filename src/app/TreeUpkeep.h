#pragma once
// The tree's upkeep around every edit a workflow makes: the edit under the tree's
// write lock with its signals, the repair of every part that holds a node of the
// tree, the statistics' update and the scan volume's refresh; the prune of what left
// the disk, the end of the results when the scanned folder itself went, and the
// rescan of the Trash folders inside the tree that took what moved.
//
// Its background finds reach it only while it lives.

#include "app/TypeStatsDelta.h"
#include "scanner/FileNode.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

namespace plenwick {

class FolderRescan;
class ScanRun;
struct StateParts;

class TreeUpkeep {
public:
    TreeUpkeep(StateParts& parts, ScanRun& scanRun, FolderRescan& folderRescan) noexcept
        : parts_(parts), scanRun_(scanRun), folderRescan_(folderRescan) {}
    TreeUpkeep(const TreeUpkeep&) = delete;
    TreeUpkeep& operator=(const TreeUpkeep&) = delete;

    // Detaches the nodes from the tree, corrects their ancestors and repairs
    // everything that pointed into them. A file that went under one name and keeps
    // others in the tree is counted on one of those; returns the bytes that stayed so.
    std::int64_t prune(const std::vector<NodeRef>& nodes);
    // Swaps `replacement` into the tree in `old`'s place; `added` are its totals.
    void replace(const NodeRef& old, const NodeRef& replacement, TypeTotals added);
    // After an edit that changed the disk: the scanned volume's figures are read again.
    void refreshScanVolume();

    // Any scan stops, the results go, the home page shows and the volumes are read
    // again: what went changed the disks.
    void closeResults();
    // When one of `removedPaths` was the scanned folder or held it: the results close.
    bool closeIfRootRemoved(const std::vector<std::string>& removedPaths);

    // After a move that may have put items into `trashFolders`: those inside the tree
    // are found in the background and scanned again in place.
    void rescanTrashes(std::vector<std::string> trashFolders);
    // Scans again the folders of the tree at `treePaths` (Trash folders found inside
    // it), each the nearest folder the tree has when the Trash is new, once more after
    // a rescan of it that runs.
    void rescanTrashFolders(const std::vector<std::string>& treePaths);

private:
    StateParts& parts_;
    ScanRun& scanRun_;
    FolderRescan& folderRescan_;
    QObject lifetime_;
};

} // namespace plenwick
