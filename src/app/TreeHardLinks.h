#pragma once
// The names in the tree of each file that has more than one there, as the scan found
// them. The scan counts such a file's bytes on one of its names and nothing on the
// others. When the counted name leaves the tree (moved to the Trash) the file stays on
// disk under the others, so one of them takes the bytes over, as a new scan would
// count them; and what a move frees leaves out the bytes of files that keep a name in
// the tree outside what moves.

#include "app/TreeEditRecord.h"
#include "scanner/DiskScanner.h"
#include "scanner/FileNode.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace plenwick {

class NodeMapping;

class TreeHardLinks {
public:
    // From a scan's record of its files with other links: those with at least two
    // names in the tree. Any thread, before the tree is shared.
    static TreeHardLinks fromScan(std::vector<ScannedHardLink> links);

    bool empty() const { return fileCount() == 0; }
    // How many files have several names in the tree.
    std::size_t fileCount() const {
        finishPending();
        return files_.size() - forgotten_;
    }

    // The bytes counted inside `items` (nodes of the tree under `root`) of files that
    // keep a name in the tree outside every one of them: moving the items leaves
    // those bytes on disk.
    std::int64_t bytesKeptOutside(const std::vector<NodeRef>& items, const FileNode* root) const;
    // The same bytes item by item, in the order of `items`: each counted with the
    // item that holds the name counting them.
    std::vector<std::int64_t> bytesKeptOutsideEach(const std::vector<NodeRef>& items, const FileNode* root) const;
    // The same bytes by item, for the items `isItem` tells (a set the caller keeps, so
    // the cost is the names', whatever the number of items); items that keep nothing
    // are left out.
    std::unordered_map<const FileNode*, std::int64_t>
    bytesKeptOutsideByItem(const std::function<bool(const FileNode*)>& isItem, const FileNode* root) const;

    // A file whose counted name left the tree and that a name in it now counts.
    struct Handover {
        NodeRef taker;
        std::int64_t size = 0;
        std::int64_t logicalSize = 0;
    };
    // What `detach` did: the handovers, and the work it took (nodes and names gone
    // through), which follows what left, not how many names are recorded.
    struct Detached {
        std::vector<Handover> handovers;
        std::size_t work = 0;
    };
    // After `detached` (subtrees that were in the tree under `root`) were detached,
    // with the tree's write lock held: their names leave the record; each file whose
    // counted name left and whose names still in the tree count nothing is counted on
    // the first of those, its ancestors' totals and the size order along its path
    // following; a file left with fewer than two names is forgotten. Only the files
    // that lost a name are looked at. The folders whose totals changed go into `record`.
    Detached detach(std::span<const NodeRef> detached, const FileNode* root, TreeEditRecord* record = nullptr);

    // After an edit of the tree: names move to their counterparts or go; a file left
    // with fewer than two names is forgotten.
    void remap(const NodeMapping& mapping);
    // After the folder `old` was swapped for a new scan of it, which recorded `links`:
    // the names below `old` go, the new scan's names join their files (found by device
    // and inode, without looking for names), and a file left with fewer than two names
    // is forgotten. Costs what left and what came, not every recorded name. Only the
    // names below `old` are found here (the old folder may be taken apart after it);
    // the rest waits for `advance`, and anything else asked of the record first
    // finishes it.
    void replaceFolder(const FileNode* old, std::vector<ScannedHardLink> links);
    // Does up to about `budget` names of a rescan's update; false once none is left.
    bool advance(std::size_t budget);
    bool hasPending() const noexcept { return !pending_.empty(); }
    // Puts a scan's record in the order of its files (device, then inode), as fromScan
    // takes it: done beforehand, in the background, it is not done again.
    static void sortByFile(std::vector<ScannedHardLink>& links);

    // The names of each file still recorded, in their order; for checks.
    std::vector<std::vector<NodeRef>> files() const;

private:
    struct FileKey {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileKey&) const = default;
    };
    struct FileKeyHash {
        std::size_t operator()(const FileKey& key) const noexcept {
            return std::hash<std::uint64_t>{}(key.inode * 0x9E3779B97F4A7C15ull ^ key.device);
        }
    };
    // One file's names in the order they came; a name that left is a null gap until
    // the names are closed up. A forgotten file has no names.
    struct File {
        FileKey key;
        std::vector<NodeRef> names;
        std::uint32_t live = 0;
    };
    // Where a name is recorded.
    struct Place {
        std::uint32_t file = 0;
        std::uint32_t slot = 0;
    };

    // Names to their places: one array, open addressing, no allocation per name, so
    // that indexing a rescanned folder's tens of thousands of names stays cheap.
    class PlaceTable {
    public:
        std::size_t size() const noexcept { return size_; }
        const Place* find(const FileNode* key) const noexcept;
        bool contains(const FileNode* key) const noexcept { return find(key) != nullptr; }
        // Stores `place` unless `key` is there; whether it stored it.
        bool emplace(const FileNode* key, Place place);
        void set(const FileNode* key, Place place);
        bool erase(const FileNode* key) noexcept;
        void clear() noexcept;
        void reserve(std::size_t expected);

    private:
        struct Slot {
            const FileNode* key = nullptr;
            Place place;
        };
        std::size_t slotOf(const FileNode* key) const noexcept;
        void rehash(std::size_t capacity);
        std::vector<Slot> slots_;
        std::size_t size_ = 0;
    };

    // A rescan's update of the record, done a part at a time.
    struct Pending {
        std::vector<const FileNode*> leaving; // names below the old folder
        std::size_t left = 0;                 // of them taken out so far
        std::vector<ScannedHardLink> links;   // the new scan's, by file
        std::size_t joined = 0;               // of them gone through so far
        std::vector<std::uint32_t> touched;   // files that lost or gained a name
        std::vector<char> seen;               // by file: in `touched`
        std::size_t settled = 0;              // of `touched`, once sorted
        bool sorted = false;
    };
    bool advance(Pending& pending, std::size_t budget) const;
    // Finishes every rescan's update: the record reads as if each was done at once.
    void finishPending() const;

    // Adds a file with its names; false (adding nothing) when fewer than two.
    bool addFile(const FileKey& key, std::vector<NodeRef> names) const;
    // Takes one name out of its file, leaving a gap; returns its file.
    std::uint32_t takeOut(const FileNode* name, std::size_t& work) const;
    // The names of `nodes`' subtrees that are recorded, through a walk of at most
    // `budget` nodes; none when the walk would take more.
    std::optional<std::vector<const FileNode*>> recordedWithin(std::span<const FileNode* const> nodes,
                                                               std::size_t budget, std::size_t& work) const;
    // A file that lost names: forgotten below two, its gaps closed up once they are
    // as many as its names.
    void settle(std::uint32_t file, std::size_t& work) const;
    // Drops forgotten files once they are as many as the others.
    void compactFiles() const;
    void rebuildIndex() const;

    // Mutable: a rescan's update waiting in `pending_` is finished by whatever reads
    // the record first, which then reads it as if it had been done at once.
    mutable std::vector<File> files_;
    mutable PlaceTable placeOf_;
    mutable std::unordered_map<FileKey, std::uint32_t, FileKeyHash> fileOf_;
    mutable std::size_t forgotten_ = 0; // files of `files_` without names
    mutable std::deque<Pending> pending_;
};

} // namespace plenwick
