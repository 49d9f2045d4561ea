#pragma once
// The scan state of one folder while it is scanned. Kept small: one allocation holding the
// fields and, after them, the folder's raw name bytes (the full path for the root).
// The full path is not stored; it is rebuilt from the parent chain when needed
// (opening a queued folder, a progress report, a mount-point test), which is safe
// because a folder's ancestors live at least until the folder has finished.
//
// A listed sub-folder is kept by its folder as a small record (what its listing said
// of it, and its name among the folder's other sub-folders' names); its own state is
// made only when a worker takes it up, and freed when it finishes. A wide folder of
// folders thus holds a record for each sub-folder, not a state.
//
// A folder's node is made as soon as its listing is stored, with room for its files
// and a place for each sub-folder after them; the files go in at once. When a
// sub-folder finishes it puts its own node into its place (or, where the folder keeps
// no nodes, adds its totals to the folder's), on whichever thread finished it, and its
// state is freed then; finishing the folder itself adds up the totals of the
// sub-folders' nodes, closes the gaps left by sub-folders without a node and sorts (a
// long list of files is sorted early, and the sub-folders merged in; a long list of
// sub-folders is put in name order early, and only ordered by size then). The root's
// state is freed by the engine.
//
// While sub-folders of a folder wait in the queue, the folder's descriptor may stay
// open as their anchor: they are opened beside it by their names, never by a path.
// The anchor counts its users (the worker listing the folder, the sub-folders queued
// with a claim on it, and workers opening a deeper folder from it) and is closed by
// whoever lets go of it last.

#include "scanner/FileNode.h"
#include "scanner/ScannerFileList.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

class ScannerDirectory {
public:
    // How the folder's identity in its parent's listing is known.
    enum class Identity : std::uint8_t {
        unknown, // its status could not be read: whatever opens is taken
        status,  // device and inode from its own status, as listed
        listing, // inode from the listing on a volume whose listings give the real inode
    };

    // A listed sub-folder, until its state is made and after.
    struct Listed {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        ScannerDirectory* state = nullptr; // from when it is taken up until it finishes
        std::uint32_t nameOffset = 0;      // among the sub-folders' names
        std::uint16_t nameLength = 0;      // a listed name is shorter than a listing record
        // A FileNode::Kind, whether its children are recorded, an Identity, and whether
        // ListedFacts precede its name.
        std::uint8_t kind : 4 = static_cast<std::uint8_t>(FileNode::Kind::directory);
        std::uint8_t recordsChildren : 1 = 1;
        std::uint8_t identity : 2 = static_cast<std::uint8_t>(Identity::unknown);
        std::uint8_t hasFacts : 1 = 0;
    };
    static_assert(sizeof(Listed) <= 32, "a wide folder holds one for each sub-folder: keep it small");
    // What a listing that read a sub-folder's own status says of it (most volumes' listings
    // give only its inode, its status read once it is opened): among the names, just
    // before its own, unaligned.
    struct ListedFacts {
        double modified;
        std::int64_t ownSize;
        std::int64_t ownLogicalSize;
    };

    // A listing's sub-folders as they are read: their records, and their names one
    // after another (each record's at its nameOffset, with its facts before it). Each
    // grows in memory of its own by realloc, so that a long one moves by remapping
    // its pages rather than by copying them, and a long listing is handed to its
    // folder whole, not copied.
    class SubfolderList {
    public:
        SubfolderList() = default;
        SubfolderList(const SubfolderList&) = delete;
        SubfolderList& operator=(const SubfolderList&) = delete;
        ~SubfolderList() { release(); }

        // A new record, as Listed's defaults make it.
        Listed& add() {
            if (count_ == recordCapacity_)
                records_ = static_cast<Listed*>(grow(records_, recordCapacity_, sizeof(Listed), count_ + 1));
            return *new (records_ + count_++) Listed;
        }
        void appendToNames(const char* bytes, std::size_t length) {
            if (namesSize_ + length > namesCapacity_)
                names_ = static_cast<char*>(grow(names_, namesCapacity_, 1, namesSize_ + length));
            std::memcpy(names_ + namesSize_, bytes, length);
            namesSize_ += length;
        }
        std::uint32_t count() const noexcept { return count_; }
        std::size_t namesSize() const noexcept { return namesSize_; }
        std::size_t recordCapacity() const noexcept { return recordCapacity_; }
        bool empty() const noexcept { return count_ == 0; }
        // Keeps the memory for the next listing.
        void clear() noexcept { count_ = 0; namesSize_ = 0; }
        void release() noexcept;

    private:
        friend class ScannerDirectory;
        // `memory` reallocated to hold at least `needed` units (at least doubled).
        static void* grow(void* memory, std::size_t& capacity, std::size_t unit, std::size_t needed);

        Listed* records_ = nullptr;
        std::uint32_t count_ = 0;
        std::size_t recordCapacity_ = 0;
        char* names_ = nullptr;
        std::size_t namesSize_ = 0;
        std::size_t namesCapacity_ = 0;
    };
    // Listings of at least this many sub-folders are handed over whole; shorter ones
    // are copied, and the worker keeps its memory for the next.
    static constexpr std::uint32_t handedOverFolders = 4096;

    static ScannerDirectory* create(std::string_view name, FileNode::Kind kind, double modified,
                                    ScannerDirectory* parent, bool recordsChildren);
    static void destroy(ScannerDirectory* directory) noexcept;
    // Frees `root` and every folder state still reachable below it, without recursion.
    static void destroyTree(ScannerDirectory* root) noexcept;
    // Number of folder states alive in the process (for tests).
    static std::int64_t liveCount() noexcept;

    ScannerDirectory(const ScannerDirectory&) = delete;
    ScannerDirectory& operator=(const ScannerDirectory&) = delete;

    std::string_view name() const noexcept { return {cName(), nameLength_}; }
    // The name bytes followed by a zero byte, for system calls.
    const char* cName() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    // The full path: the parent's path, "/" and the name ("/" + name directly under "/").
    void appendPath(std::string& out) const;
    std::string path() const { std::string p; appendPath(p); return p; }
    // Whether this folder's path is "/" (its children's prefix is then empty).
    bool isFileSystemRoot() const noexcept { return !parent && name() == "/"; }

    // Counts the folder's own allocated bytes and length (its blocks as a file system
    // counts them), in place of what was counted for it before. Only before listing.
    void setOwnBytes(std::int64_t allocated, std::int64_t length) noexcept {
        size.store(allocated > 0 ? allocated : 0, std::memory_order_relaxed);
        logicalSize.store(length > 0 ? length : 0, std::memory_order_relaxed);
    }

    // Stores a finished listing: the own totals, the nodes of the files (moved out of
    // `files`) and the sub-folders to scan: copied, or taken whole when there are at
    // least handedOverFolders (`subfolders` is then empty, with no memory).
    void storeListing(std::int64_t ownSize, std::int64_t ownLogicalSize, std::int64_t ownFileCount,
                      ScannerFileList& files, SubfolderList& subfolders);

    // The listed sub-folders to scan.
    std::uint32_t subfolderCount() const noexcept { return subdirectoryCount_; }
    // Makes the state of sub-folder i, which is taken up once, by one worker.
    ScannerDirectory* takeUp(std::uint32_t i);

    // Sorts a long list of files among themselves, early, while the tree is small
    // and other workers are busy; finalize then only merges the sub-folders in.
    // Only by the lister, before it retires its piece.
    void sortFiles();
    // Puts a long list of sub-folders in name order, early, while other workers scan
    // them: finalize then takes their nodes in that order and only orders them by
    // size, which leaves alike sizes in name order. Left to finalize where a name is
    // not valid UTF-8 (ordered by its repaired text). Only by the lister, before it
    // retires its piece; reads nothing that the workers taking the sub-folders up write.
    void orderSubfolders();
    // Sub-folders at least ordered early (and the room of their order, 4 bytes each).
    static constexpr std::uint32_t earlyOrderedFolders = 256;

    // Called once the last piece of this folder is done: completes its node (unless
    // it is excluded or not recorded) and hands node and totals to the parent. The
    // caller then retires a piece of the parent and frees this state (finished()).
    void finalize();
    // Frees a finalised state that has a parent, taking it out of the parent's list.
    static void finished(ScannerDirectory* directory) noexcept;

    // Adds a user to the anchor if it is open; false once it is closed (or never was).
    bool retainAnchor() noexcept {
        std::int32_t users = anchorUsers.load(std::memory_order_relaxed);
        while (users > 0)
            if (anchorUsers.compare_exchange_weak(users, users + 1, std::memory_order_acquire)) return true;
        return false;
    }

    // Read by the workers of every sub-folder: apart from the words written while they run.
    ScannerDirectory* const parent;
    const FileNode::Kind kind;
    const bool recordsChildren;
    bool isInaccessible = false;
    bool isExcluded = false;
    Identity identity = Identity::unknown;

private:
    // Here, between the small fields, so that no room is lost to alignment.
    bool filesSorted_ = false;
    enum class SubfolderOrder : std::uint8_t { none, byName, unorderable };
    SubfolderOrder subfolderOrder_ = SubfolderOrder::none;
    // Whether the names lie in memory of their own, apart from the records.
    bool namesApart_ = false;
    std::uint32_t nameLength_;
    std::uint32_t subdirectoryCount_ = 0;

public:
    int anchorFd = -1;
    // With room for the children once listed. Until the folder finishes, the node
    // counts only the files among them; the sub-folders' places follow the files.
    NodeRef node;

private:
    // The listed sub-folders, then their name order where it has room; then (in the
    // same memory unless namesApart_) their names.
    Listed* subdirectories_ = nullptr;
    const char* subfolderNames_ = nullptr;

public:
    // Written while the sub-folders are scanned, by whichever worker: on a line of their own.
    alignas(64) std::atomic<std::int32_t> pending{1}; // unfinished pieces, the own listing first
    std::atomic<std::int32_t> anchorUsers{0};         // 0: no anchor (any more)
    // The folder's own blocks and length (as its parent listed it, then as it opened),
    // then its entries' once listed; the finished sub-folders' are added as they finish.
    std::atomic<std::int64_t> size{0};
    std::atomic<std::int64_t> logicalSize{0};
    std::atomic<std::int64_t> fileCount{0};
    // Not read by the sub-folders' workers.
    double modified; // from the listing, or from the folder's own status once opened
    std::uint64_t listedDevice = 0;
    std::uint64_t listedInode = 0;

private:
    std::uint32_t indexInParent_ = 0;

public:

private:
    ScannerDirectory(std::uint32_t nameLength, FileNode::Kind kind, double modified, ScannerDirectory* parent,
                     bool recordsChildren) noexcept;
    ~ScannerDirectory() = default;
    // The files in the node's room, which the sub-folders' places follow.
    std::uint32_t filesInRoom() const noexcept { return node ? static_cast<std::uint32_t>(node->childCount()) : 0; }
    void freeSubdirectoryList() noexcept;
    // Whether the list has room for the sub-folders' name order.
    bool hasOrderRoom() const noexcept { return recordsChildren && subdirectoryCount_ >= earlyOrderedFolders; }
    // The listed sub-folders by name, as indexes into the list (with room for it).
    std::uint32_t* nameOrder() const noexcept {
        return reinterpret_cast<std::uint32_t*>(subdirectories_ + subdirectoryCount_);
    }
    const char* subfolderNames() const noexcept { return subfolderNames_; }
    // Takes the sub-folders' nodes out of the room in name order, orders them by size
    // (alike sizes stay in name order: child order), puts them back after the files
    // with no gaps and adds up their totals. Returns how many there are.
    std::uint32_t placeSubfoldersInOrder();


};

// Sorts nodes as children are kept: size descending, then name ascending. Longer
// lists are sorted this many at a time, and the sorted blocks merged.
inline constexpr std::size_t childSortBlock = std::size_t{1} << 16;
void sortChildNodes(NodeRef* nodes, std::size_t count);
inline void sortChildNodes(std::vector<NodeRef>& nodes) { sortChildNodes(nodes.data(), nodes.size()); }
// Merges nodes [0, middle) and [middle, count), each sorted so, into one run.
void mergeSortedRuns(NodeRef* nodes, std::size_t middle, std::size_t count);

} // namespace plenwick
