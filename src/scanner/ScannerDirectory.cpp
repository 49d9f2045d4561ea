#include "scanner/ScannerDirectory.h"

#include "base/SaturatingSize.h"
#include "base/Utf8.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <string>
#include <utility>

namespace plenwick {
namespace {
// Folder states alive, counted on a line of each thread's own (a few threads share
// one), so that the workers making and freeing states do not all write one word.
struct alignas(64) LiveShard {
    std::atomic<std::int64_t> count{0};
};
constexpr std::size_t liveShards = 16;
LiveShard liveDirectories[liveShards];
std::atomic<std::size_t> nextLiveShard{0};
std::atomic<std::int64_t>& liveShard() noexcept {
    thread_local const std::size_t shard = nextLiveShard.fetch_add(1, std::memory_order_relaxed) % liveShards;
    return liveDirectories[shard].count;
}
// Fewer files are sorted with the sub-folders at the end, at once.
constexpr std::uint32_t earlySortedFiles = 256;

// Sums saturate: a size may claim the largest figure on its own.
void add(std::atomic<std::int64_t>& total, std::int64_t value) { addSaturating(total, value); }
} // namespace

ScannerDirectory::ScannerDirectory(std::uint32_t nameLength, FileNode::Kind k, double m, ScannerDirectory* p,
                                   bool records) noexcept
    : parent(p), kind(k), recordsChildren(records), nameLength_(nameLength), modified(m) {}

// Only folders under way have one (a wide folder's sub-folders wait as records).
static_assert(sizeof(ScannerDirectory) <= 128, "every folder under way has one: keep it small");
// States are aligned by hand: the allocator's own aligned requests are several times
// slower, and every sub-folder's state is made and freed on the way.
constexpr std::size_t directoryAlignment = alignof(ScannerDirectory);
static_assert(directoryAlignment <= 255, "the distance to the allocation is kept in one byte");

ScannerDirectory* ScannerDirectory::create(std::string_view name, FileNode::Kind kind, double modified,
                                           ScannerDirectory* parent, bool recordsChildren) {
    const auto length = static_cast<std::uint32_t>(name.size());
    char* raw = static_cast<char*>(::operator new(sizeof(ScannerDirectory) + length + 1 + directoryAlignment));
    const std::size_t skipped = directoryAlignment - reinterpret_cast<std::uintptr_t>(raw) % directoryAlignment;
    char* memory = raw + skipped; // 1 … directoryAlignment bytes in: the byte before says how many
    memory[-1] = static_cast<char>(skipped);
    auto* d = new (memory) ScannerDirectory(length, kind, modified, parent, recordsChildren);
    char* bytes = reinterpret_cast<char*>(d + 1);
    if (length) std::memcpy(bytes, name.data(), length);
    bytes[length] = '\0';
    liveShard().fetch_add(1, std::memory_order_relaxed);
    return d;
}

void ScannerDirectory::destroy(ScannerDirectory* d) noexcept {
    if (!d) return;
    // Only an abandoned (cancelled) scan leaves an anchor open, or sub-folders' nodes
    // in the room that the node does not count yet.
    if (d->anchorUsers.load(std::memory_order_relaxed) > 0) ::close(d->anchorFd);
    if (d->node && d->node->holdsChildren() && d->node->childRoom())
        d->node->setChildCount(d->node->container()->capacity); // empty places are skipped
    d->freeSubdirectoryList();
    d->~ScannerDirectory();
    char* memory = reinterpret_cast<char*>(d);
    ::operator delete(memory - static_cast<unsigned char>(memory[-1]));
    liveShard().fetch_sub(1, std::memory_order_relaxed);
}

void ScannerDirectory::finished(ScannerDirectory* d) noexcept {
    d->parent->subdirectories_[d->indexInParent_].state = nullptr;
    destroy(d);
}

void ScannerDirectory::freeSubdirectoryList() noexcept {
    std::free(subdirectories_);
    if (namesApart_) std::free(const_cast<char*>(subfolderNames_));
    subdirectories_ = nullptr;
    subfolderNames_ = nullptr;
    namesApart_ = false;
    subdirectoryCount_ = 0;
}

void* ScannerDirectory::SubfolderList::grow(void* memory, std::size_t& capacity, std::size_t unit, std::size_t needed) {
    const std::size_t wanted = std::max({needed, 2 * capacity, 4096 / unit});
    void* grown = std::realloc(memory, wanted * unit);
    if (!grown) throw std::bad_alloc();
    capacity = wanted;
    return grown;
}

void ScannerDirectory::SubfolderList::release() noexcept {
    std::free(records_);
    std::free(names_);
    records_ = nullptr;
    names_ = nullptr;
    count_ = 0;
    recordCapacity_ = 0;
    namesSize_ = 0;
    namesCapacity_ = 0;
}

void ScannerDirectory::destroyTree(ScannerDirectory* root) noexcept {
    if (!root) return;
    std::vector<ScannerDirectory*> stack{root};
    while (!stack.empty()) {
        ScannerDirectory* d = stack.back();
        stack.pop_back();
        for (std::uint32_t i = 0; i < d->subdirectoryCount_; ++i)
            if (ScannerDirectory* s = d->subdirectories_[i].state) stack.push_back(s);
        d->freeSubdirectoryList();
        destroy(d);
    }
}

ScannerDirectory* ScannerDirectory::takeUp(std::uint32_t i) {
    Listed& listed = subdirectories_[i];
    const char* names = subfolderNames();
    ListedFacts facts{0, 0, 0};
    if (listed.hasFacts) std::memcpy(&facts, names + listed.nameOffset - sizeof facts, sizeof facts);
    ScannerDirectory* s = create({names + listed.nameOffset, listed.nameLength},
                                 static_cast<FileNode::Kind>(listed.kind), facts.modified, this,
                                 listed.recordsChildren != 0);
    s->identity = static_cast<Identity>(listed.identity);
    if (listed.hasFacts) s->setOwnBytes(facts.ownSize, facts.ownLogicalSize);
    s->listedDevice = listed.device;
    s->listedInode = listed.inode;
    s->indexInParent_ = i;
    listed.state = s;
    return s;
}

std::int64_t ScannerDirectory::liveCount() noexcept {
    std::int64_t live = 0;
    for (const LiveShard& shard : liveDirectories) live += shard.count.load(std::memory_order_relaxed);
    return live;
}

void ScannerDirectory::appendPath(std::string& out) const {
    // Collect the chain up to the root (whose name is the full root path), then join.
    const ScannerDirectory* chain[64];
    std::vector<const ScannerDirectory*> longChain;
    std::size_t count = 0;
    std::size_t length = out.size();
    for (const ScannerDirectory* d = this; d; d = d->parent) {
        if (count < 64) chain[count] = d;
        else {
            if (longChain.empty()) longChain.assign(chain, chain + 64);
            longChain.push_back(d);
        }
        ++count;
        length += d->nameLength_ + 1;
    }
    const ScannerDirectory* const* items = longChain.empty() ? chain : longChain.data();
    out.reserve(length);
    for (std::size_t i = count; i-- > 0;) {
        const ScannerDirectory* d = items[i];
        if (i + 1 != count && (out.empty() || out.back() != '/')) out.push_back('/');
        out.append(d->name());
    }
}

void ScannerDirectory::storeListing(std::int64_t ownSize, std::int64_t ownLogicalSize, std::int64_t ownFileCount,
                                    ScannerFileList& files, SubfolderList& subfolders) {
    // Added to the folder's own blocks and length, counted before it was listed.
    add(size, ownSize);
    add(logicalSize, ownLogicalSize);
    fileCount.store(ownFileCount, std::memory_order_relaxed);
    // The list first: nothing throws once the room holds the files.
    const std::size_t count = subfolders.count();
    if (count) {
        static_assert(std::is_trivially_copyable_v<Listed> && alignof(Listed) <= alignof(std::max_align_t));
        static_assert(sizeof(Listed) % alignof(std::uint32_t) == 0);
        const std::size_t recordBytes = count * sizeof(Listed);
        const std::size_t orderRoom =
            recordsChildren && count >= earlyOrderedFolders ? count * sizeof(std::uint32_t) : 0;
        if (count >= handedOverFolders) {
            // Taken whole: the records' memory gets the order's room at its end.
            if (recordBytes + orderRoom > subfolders.recordCapacity() * sizeof(Listed)) {
                void* grown = std::realloc(subfolders.records_, recordBytes + orderRoom);
                if (!grown) throw std::bad_alloc();
                subfolders.records_ = static_cast<Listed*>(grown);
            }
            subdirectories_ = subfolders.records_;
            subfolderNames_ = subfolders.names_;
            namesApart_ = true;
            subfolders.records_ = nullptr;
            subfolders.names_ = nullptr;
            subfolders.release();
        } else {
            void* list = std::malloc(recordBytes + orderRoom + subfolders.namesSize());
            if (!list) throw std::bad_alloc();
            subdirectories_ = static_cast<Listed*>(list);
            std::memcpy(list, subfolders.records_, recordBytes);
            char* names = static_cast<char*>(list) + recordBytes + orderRoom;
            if (subfolders.namesSize()) std::memcpy(names, subfolders.names_, subfolders.namesSize());
            subfolderNames_ = names;
        }
    }
    try {
        if (recordsChildren) {
            node = FileNode::makeWithRoom(name(), kind, modified, static_cast<std::uint32_t>(files.size() + count));
            const auto filesStored = static_cast<std::uint32_t>(files.size());
            files.moveInto(node->childRoom(), node.get());
            node->setChildCount(filesStored);
        }
    } catch (...) {
        freeSubdirectoryList();
        throw;
    }
    files.clear();
    subfolders.clear();
    subdirectoryCount_ = static_cast<std::uint32_t>(count);
}

void ScannerDirectory::sortFiles() {
    if (filesSorted_ || filesInRoom() < earlySortedFiles || !node->childRoom()) return;
    sortChildNodes(node->childRoom(), filesInRoom());
    filesSorted_ = true;
}

void ScannerDirectory::finalize() {
    // The sub-folders in child order, their totals added up on the way.
    const bool byName = subfolderOrder_ == SubfolderOrder::byName && node && node->childRoom();
    const std::uint32_t placed = byName ? placeSubfoldersInOrder() : 0;
    freeSubdirectoryList(); // each has freed itself
    if (recordsChildren && node && node->childRoom() && !byName) {
        // Sub-folders that left their node in the room added nothing to the totals
        // (so that the workers finishing the many sub-folders of one folder do not all
        // write the same words): their totals are taken from their nodes here.
        const NodeRef* room = node->childRoom();
        const std::uint32_t capacity = node->container()->capacity;
        std::int64_t subSize = 0, subLogicalSize = 0, subFileCount = 0;
        for (std::uint32_t i = filesInRoom(); i < capacity; ++i) {
            if (!room[i]) continue;
            subSize = saturatingAdd(subSize, room[i]->size());
            subLogicalSize = saturatingAdd(subLogicalSize, room[i]->logicalSize());
            subFileCount = saturatingAdd(subFileCount, room[i]->fileCount());
        }
        add(size, subSize);
        add(logicalSize, subLogicalSize);
        add(fileCount, subFileCount);
    }
    const bool keepNode = !isExcluded && (!parent || parent->recordsChildren);
    if (keepNode) {
        if (!node) node = FileNode::make(name(), isInaccessible ? FileNode::Kind::inaccessible : kind, 0, 0, 0, modified);
        if (node->holdsChildren() && node->childRoom()) {
            NodeRef* room = node->childRoom();
            const std::uint32_t files = filesInRoom();
            if (byName) {
                // In order and in place already, with no gaps: the files are merged in.
                const std::uint32_t count = files + placed;
                node->setChildCount(count);
                if (!filesSorted_) sortChildNodes(room, files);
                mergeSortedRuns(room, files, count);
            } else {
                // Close the places of sub-folders that left no node.
                const std::uint32_t capacity = node->container()->capacity;
                std::uint32_t count = files;
                for (std::uint32_t i = files; i < capacity; ++i)
                    if (room[i]) room[count++] = std::move(room[i]);
                node->setChildCount(count);
                if (filesSorted_) {
                    sortChildNodes(room + files, count - files);
                    mergeSortedRuns(room, files, count);
                } else {
                    sortChildNodes(room, count);
                }
            }
        }
        node->setSize(size.load(std::memory_order_relaxed));
        node->setLogicalSize(logicalSize.load(std::memory_order_relaxed));
        node->setFileCount(fileCount.load(std::memory_order_relaxed));
    }
    if (!parent || isExcluded) return; // the root's node is taken by the engine
    if (keepNode) {
        // Its own place in the parent's room, which carries its totals to the parent;
        // the parent's finish orders these writes.
        node->setParent(parent->node.get());
        // The place is empty: written without reading it first. A read would map an
        // untouched page of a giant room to the shared zero page, and the write after
        // it would then take the page back from every processor that cached it.
        new (&parent->node->childRoom()[parent->filesInRoom() + indexInParent_]) NodeRef(std::move(node));
        return;
    }
    add(parent->size, size.load(std::memory_order_relaxed));
    add(parent->logicalSize, logicalSize.load(std::memory_order_relaxed));
    add(parent->fileCount, fileCount.load(std::memory_order_relaxed));
}

namespace {

std::uint64_t load8(const char* bytes) noexcept {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

constexpr std::uint64_t highBits = 0x8080808080808080ull;

// A node's size and the first 16 bytes of its name as two big-endian numbers, zeros
// after a shorter name: comparing them compares the names' first 16 bytes in byte
// order, and a name that ends within them comes before one that goes on (no name
// holds a zero byte). Names that are not valid UTF-8 are keyed by their repaired
// text (which is where FileNode::childOrder puts them); their node pointer then
// carries a mark in its lowest bit (nodes are 8-byte aligned).
struct SortKey {
    std::int64_t size;
    std::uint64_t head, tail;
    std::uintptr_t node;

    FileNode* target() const noexcept { return reinterpret_cast<FileNode*>(node & ~std::uintptr_t{1}); }
    bool isRepaired() const noexcept { return node & 1; }
};

// The repaired texts of one sort's invalid names, by node.
thread_local std::vector<std::pair<const FileNode*, std::string>> repairedNames;

std::string_view keyText(const SortKey& key) noexcept {
    if (!key.isRepaired()) return key.target()->name();
    const FileNode* node = key.target();
    const auto found = std::lower_bound(repairedNames.begin(), repairedNames.end(), node,
                                        [](const auto& entry, const FileNode* n) { return entry.first < n; });
    return found->second;
}

inline bool keyLess(const SortKey& a, const SortKey& b) noexcept {
    if (a.size != b.size) return a.size > b.size;
    if (a.head != b.head) return a.head < b.head;
    if (a.tail != b.tail) return a.tail < b.tail;
    if (!a.isRepaired() && !b.isRepaired()) return a.target()->name() < b.target()->name();
    const std::string_view ta = keyText(a), tb = keyText(b);
    if (ta != tb) return ta < tb;
    return a.target()->name() < b.target()->name(); // names repaired alike, in a fixed order
}

// The first 16 bytes of `text` as two big-endian numbers, zeros after a shorter
// text; whether the text is plain ASCII.
bool keyWords(std::string_view text, std::uint64_t& headWord, std::uint64_t& tailWord) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t head = 0, tail = 0, high = 0;
    if (n >= 8) {
        head = load8(p);
        if (n >= 16) {
            tail = load8(p + 8);
            for (std::size_t i = 16; i + 8 <= n; i += 8) high |= load8(p + i);
            if (n % 8) high |= load8(p + n - 8);
        } else if (n > 8) {
            tail = load8(p + n - 8) >> (8 * (16 - n)); // bytes 8 … n-1, at the low end
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) head |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    high |= head | tail;
    // Little-endian words hold the first byte lowest: turn them around.
    headWord = __builtin_bswap64(head);
    tailWord = __builtin_bswap64(tail);
    return (high & highBits) == 0;
}

// Fills `key` from `text` (the node's name or its repair) and says whether the text
// is plain ASCII.
bool makeKey(FileNode* node, std::string_view text, SortKey& key) noexcept {
    key.size = node->size();
    key.node = reinterpret_cast<std::uintptr_t>(node);
    return keyWords(text, key.head, key.tail);
}

// The key of a node: of its name, or of its repaired text (in repairedNames) when
// the name is not valid UTF-8.
void keyFor(FileNode* node, SortKey& key) noexcept {
    if (makeKey(node, node->name(), key)) return;
    const auto found = std::lower_bound(repairedNames.begin(), repairedNames.end(), node,
                                        [](const auto& entry, const FileNode* n) { return entry.first < n; });
    if (found == repairedNames.end() || found->first != node) return; // valid UTF-8
    makeKey(node, found->second, key);
    key.node |= 1;
}

} // namespace

void mergeSortedRuns(NodeRef* nodes, std::size_t middle, std::size_t count) {
    if (middle == 0 || middle == count) return;
    // Usually few sub-folders beside many files: the shorter run goes aside, and each
    // of its nodes finds its place in the longer by a binary search.
    const bool secondShorter = count - middle <= middle;
    const auto less = [](const NodeRef& a, const NodeRef& b) { return FileNode::childOrder(*a, *b); };
    std::vector<NodeRef> aside;
    if (secondShorter) {
        aside.assign(std::make_move_iterator(nodes + middle), std::make_move_iterator(nodes + count));
        std::size_t kept = middle, out = count;
        for (std::size_t j = aside.size(); j-- > 0;) {
            // Nodes of the first run after this one move up behind it.
            const std::size_t at = static_cast<std::size_t>(
                std::upper_bound(nodes, nodes + kept, aside[j], less) - nodes);
            std::move_backward(nodes + at, nodes + kept, nodes + out);
            out -= kept - at;
            kept = at;
            nodes[--out] = std::move(aside[j]);
        }
    } else {
        aside.assign(std::make_move_iterator(nodes), std::make_move_iterator(nodes + middle));
        std::size_t next = middle, out = 0;
        for (std::size_t j = 0; j < aside.size(); ++j) {
            // Nodes of the second run before this one move down ahead of it.
            const std::size_t at = static_cast<std::size_t>(
                std::lower_bound(nodes + next, nodes + count, aside[j], less) - nodes);
            std::move(nodes + next, nodes + at, nodes + out);
            out += at - next;
            next = at;
            nodes[out++] = std::move(aside[j]);
        }
    }
}

namespace {

// Sorts [begin, end) by keys side by side in memory: the nodes are reached into only
// for names that share their first 16 bytes. repairedNames holds the repaired texts
// of every invalid name among them.
thread_local std::vector<SortKey> blockKeys;

void sortByKeys(NodeRef* begin, NodeRef* end) {
    const std::size_t count = static_cast<std::size_t>(end - begin);
    std::vector<SortKey>& keys = blockKeys;
    keys.resize(count);
    for (std::size_t i = 0; i < count; ++i) keyFor(begin[i].get(), keys[i]);
    const auto less = [](const SortKey& a, const SortKey& b) { return keyLess(a, b); };
    std::sort(keys.begin(), keys.end(), less);
    for (std::size_t i = 0; i < count; ++i) {
        begin[i].release(); // the same references, put back in order
        begin[i] = NodeRef(keys[i].target());
    }
}

// Merges [0, middle) and [middle, count), each in order. The shorter run goes aside
// (`aside` has room for it), and the two leading nodes' keys are kept while they lead.
void mergeByKeys(NodeRef* nodes, std::size_t middle, std::size_t count, FileNode** aside) {
    SortKey keyA, keyB;
    if (middle <= count - middle) {
        for (std::size_t i = 0; i < middle; ++i) aside[i] = nodes[i].release();
        std::size_t a = 0, b = middle, out = 0;
        keyFor(aside[0], keyA);
        keyFor(nodes[b].get(), keyB);
        for (;;) {
            if (keyLess(keyB, keyA)) {
                nodes[out++] = std::move(nodes[b++]);
                if (b == count) break;
                if (b + 8 < count) __builtin_prefetch(nodes[b + 8].get());
                keyFor(nodes[b].get(), keyB);
            } else {
                nodes[out++] = NodeRef(aside[a++]);
                if (a == middle) return; // the rest of the second run is in place
                if (a + 8 < middle) __builtin_prefetch(aside[a + 8]);
                keyFor(aside[a], keyA);
            }
        }
        while (a < middle) nodes[out++] = NodeRef(aside[a++]);
        return;
    }
    // From the back: the second run aside, the last place filled first.
    const std::size_t second = count - middle;
    for (std::size_t i = 0; i < second; ++i) aside[i] = nodes[middle + i].release();
    std::size_t a = middle, b = second, out = count;
    keyFor(nodes[a - 1].get(), keyA);
    keyFor(aside[b - 1], keyB);
    for (;;) {
        if (keyLess(keyB, keyA)) {
            nodes[--out] = std::move(nodes[--a]);
            if (a == 0) break;
            if (a > 8) __builtin_prefetch(nodes[a - 9].get());
            keyFor(nodes[a - 1].get(), keyA);
        } else {
            nodes[--out] = NodeRef(aside[--b]);
            if (b == 0) return; // the rest of the first run is in place
            if (b > 8) __builtin_prefetch(aside[b - 9]);
            keyFor(aside[b - 1], keyB);
        }
    }
    while (b > 0) nodes[--out] = NodeRef(aside[--b]);
}

// A list of up to a block: its keys made once, checked for order, sorted if need be.
// Byte order of valid UTF-8 is code point order, the order of FileNode::childOrder.
void sortBlock(NodeRef* nodes, std::size_t count) {
    std::vector<SortKey>& keys = blockKeys;
    keys.resize(count);
    repairedNames.clear();
    for (std::size_t i = 0; i < count; ++i) {
        FileNode* node = nodes[i].get();
        if (makeKey(node, node->name(), keys[i]) || isValidUtf8(node->name())) continue;
        repairedNames.emplace_back(node, repairUtf8(node->name()));
        makeKey(node, repairedNames.back().second, keys[i]);
        keys[i].node |= 1;
    }
    std::sort(repairedNames.begin(), repairedNames.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // A listing in this order already (sizes alike, names as listed) is only checked.
    const auto less = [](const SortKey& a, const SortKey& b) { return keyLess(a, b); };
    if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
    for (std::size_t i = 0; i < count; ++i) {
        nodes[i].release(); // the same references, put back in order
        nodes[i] = NodeRef(keys[i].target());
    }
    repairedNames.clear();
    if (repairedNames.capacity() > 256) std::vector<std::pair<const FileNode*, std::string>>().swap(repairedNames);
}

} // namespace

void sortChildNodes(NodeRef* nodes, std::size_t count) {
    if (count < 2) return;
    if (count <= childSortBlock) {
        sortBlock(nodes, count);
        return;
    }
    // Longer: the repaired texts first, and the order checked on the way.
    repairedNames.clear();
    bool sorted = true;
    SortKey previous, current;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 8 < count) __builtin_prefetch(nodes[i + 8].get());
        FileNode* node = nodes[i].get();
        if (!makeKey(node, node->name(), current) && !isValidUtf8(node->name())) {
            repairedNames.emplace_back(node, repairUtf8(node->name()));
            sorted = false; // keys of repaired names compare once all are known
        }
        if (sorted && i > 0 && keyLess(current, previous)) sorted = false;
        previous = current;
    }
    std::sort(repairedNames.begin(), repairedNames.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!sorted) {
        // A long list is sorted a block at a time and the blocks merged in pairs, so
        // that no key array as long as the list is alive beside it.
        for (std::size_t begin = 0; begin < count; begin += childSortBlock)
            sortByKeys(nodes + begin, nodes + std::min(count, begin + childSortBlock));
        if (count > childSortBlock) {
            std::vector<SortKey>().swap(blockKeys); // given back before the merges' room is taken
            std::vector<FileNode*> aside(count / 2);
            for (std::size_t run = childSortBlock; run < count; run *= 2)
                for (std::size_t begin = 0; begin + run < count; begin += 2 * run)
                    mergeByKeys(nodes + begin, run, std::min(count - begin, 2 * run), aside.data());
        }
    }
    repairedNames.clear();
    if (repairedNames.capacity() > 256) std::vector<std::pair<const FileNode*, std::string>>().swap(repairedNames);
}

namespace {

// A node taken out of its place, and how far its size lies below the largest.
struct Sized {
    std::uint64_t below;
    FileNode* node;
};

// Orders nodes[0, count) by `below`, keeping the order of alike ones: a radix sort, a
// byte at a time from the lowest that differs (sizes in blocks share their low bits),
// each pass keeping the order of the one before; a byte alike in all is passed over.
// Passes go back and forth between `nodes` and `spare` (room for as many); returns
// which of them holds the order.
Sized* sortKeepingOrder(Sized* nodes, Sized* spare, std::size_t count) {
    std::uint64_t anyBits = 0;
    for (std::size_t i = 0; i < count; ++i) anyBits |= nodes[i].below;
    if (anyBits == 0) return nodes;
    for (unsigned shift = static_cast<unsigned>(__builtin_ctzll(anyBits)); shift < 64 && (anyBits >> shift) != 0;
         shift += 8) {
        std::size_t starts[256] = {};
        for (std::size_t i = 0; i < count; ++i) ++starts[(nodes[i].below >> shift) & 0xff];
        if (starts[(nodes[0].below >> shift) & 0xff] == count) continue;
        std::size_t at = 0;
        for (std::size_t& start : starts) at += std::exchange(start, at);
        for (std::size_t i = 0; i < count; ++i) spare[starts[(nodes[i].below >> shift) & 0xff]++] = nodes[i];
        std::swap(nodes, spare);
    }
    return nodes;
}

// A sub-folder's name as its key, and where it is listed.
struct NameKey {
    std::uint64_t head, tail;
    std::uint32_t index;
};

} // namespace

void ScannerDirectory::orderSubfolders() {
    if (subfolderOrder_ != SubfolderOrder::none || !hasOrderRoom() || !node) return;
    subfolderOrder_ = SubfolderOrder::unorderable;
    const std::uint32_t count = subdirectoryCount_;
    const char* names = subfolderNames();
    std::vector<NameKey> keys(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Listed& listed = subdirectories_[i];
        const std::string_view name(names + listed.nameOffset, listed.nameLength);
        // Byte order is code point order for valid UTF-8, the order of FileNode::childOrder.
        if (!keyWords(name, keys[i].head, keys[i].tail) && !isValidUtf8(name)) return;
        keys[i].index = i;
    }
    std::sort(keys.begin(), keys.end(), [this, names](const NameKey& a, const NameKey& b) {
        if (a.head != b.head) return a.head < b.head;
        if (a.tail != b.tail) return a.tail < b.tail;
        const Listed& la = subdirectories_[a.index];
        const Listed& lb = subdirectories_[b.index];
        return std::string_view(names + la.nameOffset, la.nameLength) <
               std::string_view(names + lb.nameOffset, lb.nameLength);
    });
    std::uint32_t* order = nameOrder();
    for (std::uint32_t k = 0; k < count; ++k) order[k] = keys[k].index;
    subfolderOrder_ = SubfolderOrder::byName;
}

std::uint32_t ScannerDirectory::placeSubfoldersInOrder() {
    NodeRef* room = node->childRoom() + filesInRoom();
    const std::uint32_t* order = nameOrder();
    const std::uint32_t count = subdirectoryCount_;
    // Every sub-folder has finished: the records' memory, resident already, holds the
    // nodes being ordered in its first half and the radix sort's spare room in its
    // second (the name order lies after it).
    static_assert(2 * sizeof(Sized) <= sizeof(Listed) && alignof(Sized) <= alignof(Listed));
    Sized* placed = reinterpret_cast<Sized*>(subdirectories_);
    Sized* spare = placed + count;
    std::uint32_t kept = 0;
    std::int64_t subSize = 0, subLogicalSize = 0, subFileCount = 0;
    std::int64_t largest = std::numeric_limits<std::int64_t>::min();
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    bool sizesInOrder = true;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Places and nodes lie scattered: both are fetched ahead.
        if (k + 32 < count) __builtin_prefetch(&room[order[k + 32]]);
        if (k + 16 < count) __builtin_prefetch(room[order[k + 16]].get());
        FileNode* sub = room[order[k]].release();
        if (!sub) continue; // left no node
        // Sub-folders that left their node in the room added nothing to the totals
        // (so that the workers finishing the many sub-folders of one folder do not all
        // write the same words): their totals are taken from their nodes here.
        const std::int64_t subfolderSize = sub->size();
        subSize = saturatingAdd(subSize, subfolderSize);
        subLogicalSize = saturatingAdd(subLogicalSize, sub->logicalSize());
        subFileCount = saturatingAdd(subFileCount, sub->fileCount());
        if (subfolderSize > smallest) sizesInOrder = false; // larger than one before it
        largest = std::max(largest, subfolderSize);
        smallest = std::min(smallest, subfolderSize);
        new (&placed[kept++]) Sized{static_cast<std::uint64_t>(subfolderSize), sub};
    }
    if (!sizesInOrder) {
        // Largest first: by how far each lies below the largest.
        for (std::uint32_t k = 0; k < kept; ++k)
            placed[k].below = static_cast<std::uint64_t>(largest) - placed[k].below;
        placed = sortKeepingOrder(placed, spare, kept);
    }
    for (std::uint32_t k = 0; k < kept; ++k) new (&room[k]) NodeRef(placed[k].node); // emptied above
    add(size, subSize);
    add(logicalSize, subLogicalSize);
    add(fileCount, subFileCount);
    return kept;
}

} // namespace plenwick
