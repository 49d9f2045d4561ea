/*
 * Keeps, for each file with several names in the tree, a vector of those names, plus two indexes:
 * an open-addressing table from each name node to its file and slot, and a map from device and
 * inode to the file's index. Detaching takes names out and leaves null gaps. When no remaining
 * name counts a file's lost bytes, the first remaining name gets them through changeFigures. Each
 * touched file is then settled: forgotten below two live names, or closed up when its gaps match
 * its live names. A rescan is queued as a Pending and worked off in budgeted steps by advance, and
 * every other read calls finishPending first. Forgotten files stay as empty entries until they
 * outnumber the rest, because dropping them renumbers files, and that forces both indexes to be
 * rebuilt.
 */
#include "app/TreeHardLinks.h"

#include "app/NodeMapping.h"
#include "app/TreeEdits.h"
#include "base/SaturatingSize.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace plenwick {

// Drops the three alignment bits, multiplies by a fixed odd constant, keeps the bits from 32 up
// and masks them to the table. The mask needs slots_.size() to be a power of two, which holds
// because growth starts at 16 and doubles.
std::size_t TreeHardLinks::PlaceTable::slotOf(const FileNode* key) const noexcept {
    // Nodes are 8-byte aligned: the low bits say nothing.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 3;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

// Probes linearly from the home slot. An empty table returns before slotOf, whose mask of size
// minus one would wrap on zero slots.
const TreeHardLinks::Place* TreeHardLinks::PlaceTable::find(const FileNode* key) const noexcept {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].key == key) return &slots_[i].place;
        if (!slots_[i].key) return nullptr; // never full: a free slot ends every search
    }
}

bool TreeHardLinks::PlaceTable::emplace(const FileNode* key, Place place) {
    // Grows before probing so at most half the slots are used. With 16 slots and 8 entries, the
    // ninth insert gives (8+1)*2 = 18 > 16 and doubles the table to 32. A key already present may
    // still cause this growth before false is returned.
    if ((size_ + 1) * 2 > slots_.size()) rehash(std::max<std::size_t>(16, slots_.size() * 2));
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].key == key) return false;
        if (!slots_[i].key) {
            slots_[i] = {key, place};
            ++size_;
            return true;
        }
    }
}

void TreeHardLinks::PlaceTable::set(const FileNode* key, Place place) {
    // When emplace refuses, the key is already there, so this second probe is sure to reach it and
    // overwrite its place.
    if (emplace(key, place)) return;
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i].key == key) {
            slots_[i].place = place;
            return;
        }
}

// Deletes by shifting later entries back rather than leaving a marker, so find's rule that a free
// slot ends the search keeps holding.
bool TreeHardLinks::PlaceTable::erase(const FileNode* key) noexcept {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = slotOf(key);
    for (;; hole = (hole + 1) & mask) {
        if (!slots_[hole].key) return false;
        if (slots_[hole].key == key) break;
    }
    // The entries after the hole move back into it when their home is not between
    // the hole and them, so that no search stops early.
    for (std::size_t next = (hole + 1) & mask; slots_[next].key; next = (next + 1) & mask) {
        const std::size_t home = slotOf(slots_[next].key);
        // The entry may move back only if its home is at or before the hole, counting cyclically.
        // With mask 15, hole 5 and next 7, a home of 4 gives 3 >= 2 and the entry moves. A home of
        // 6 gives 1 >= 2, which fails, so it stays.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    // The last vacated slot becomes free and ends any probe that passes it.
    slots_[hole] = Slot{};
    --size_;
    return true;
}

void TreeHardLinks::PlaceTable::clear() noexcept {
    // Keeps the capacity, so rebuildIndex refills the same array.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    size_ = 0;
}

// Picks the smallest power of two from 16 that is at least twice `expected`, so that many emplaces
// fit under the half-load rule. For example, 100 expected gives 256. It never shrinks.
void TreeHardLinks::PlaceTable::reserve(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < expected * 2) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
}

// Reinserts through emplace after zeroing size_. The new capacity is at least double the old,
// which held at most half its slots, so these emplaces never grow the table again.
void TreeHardLinks::PlaceTable::rehash(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    size_ = 0;
    for (const Slot& slot : old)
        if (slot.key) emplace(slot.key, slot.place);
}

void TreeHardLinks::sortByFile(std::vector<ScannedHardLink>& links) {
    const auto byFile = [](const ScannedHardLink& a, const ScannedHardLink& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    };
    // The O(n) check lets a list already ordered skip the sort. Grouping by run in fromScan and
    // advance needs equal device and inode adjacent.
    if (!std::is_sorted(links.begin(), links.end(), byFile)) std::sort(links.begin(), links.end(), byFile);
}

TreeHardLinks TreeHardLinks::fromScan(std::vector<ScannedHardLink> links) {
    std::erase_if(links, [](const ScannedHardLink& link) { return !link.node; });
    sortByFile(links);
    TreeHardLinks record;
    // Each run of equal device and inode is one file. A run of one name is not recorded, and
    // addFile may still refuse a run whose names repeat.
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].device == links[i].device && links[end].inode == links[i].inode) ++end;
        if (end - i >= 2) {
            std::vector<NodeRef> names;
            names.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) names.push_back(std::move(links[k].node));
            record.addFile({links[i].device, links[i].inode}, std::move(names));
        }
        i = end;
    }
    return record;
}

// Const because every member it touches is mutable, so the pending update can run from const
// readers. `index` is the position the file will take in files_.
bool TreeHardLinks::addFile(const FileKey& key, std::vector<NodeRef> names) const {
    const auto index = static_cast<std::uint32_t>(files_.size());
    // A name recorded twice counts once.
    std::vector<NodeRef> kept;
    kept.reserve(names.size());
    for (NodeRef& name : names)
        if (name && placeOf_.emplace(name.get(), Place{index, static_cast<std::uint32_t>(kept.size())}))
            kept.push_back(std::move(name));
    if (kept.size() < 2) {
        // Undoes the places just stored, so no entry points at an index that files_ will not have.
        // For {a, a}, a is erased again and the call returns false.
        for (const NodeRef& name : kept) placeOf_.erase(name.get());
        return false;
    }
    fileOf_[key] = index;
    files_.push_back({key, std::move(kept), 0});
    files_.back().live = static_cast<std::uint32_t>(files_.back().names.size());
    return true;
}

std::uint32_t TreeHardLinks::takeOut(const FileNode* name, std::size_t& work) const {
    ++work;
    const Place* found = placeOf_.find(name);
    if (!found) return UINT32_MAX;
    // Copied before erase, because erase shifts entries and `found` may then point at another
    // name's place.
    const Place place = *found;
    placeOf_.erase(name);
    File& file = files_[place.file];
    // Only a null gap is left, so the other names' slot numbers stay valid.
    file.names[place.slot].reset();
    --file.live;
    return place.file;
}

// Walks the subtrees depth-first with an explicit stack. Callers pass the record's size as the
// budget, so the walk never costs more than a scan of all names. With budget 3 and a five-node
// subtree, the fourth node fails the check, 3 is charged and the result is none.
std::optional<std::vector<const FileNode*>> TreeHardLinks::recordedWithin(std::span<const FileNode* const> nodes,
                                                                          std::size_t budget,
                                                                          std::size_t& work) const {
    std::vector<const FileNode*> found;
    std::vector<const FileNode*> pending(nodes.begin(), nodes.end());
    std::size_t visited = 0;
    while (!pending.empty()) {
        const FileNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        if (++visited > budget) {
            work += budget;
            return std::nullopt;
        }
        if (placeOf_.contains(node)) found.push_back(node);
        for (const NodeRef& child : node->children()) pending.push_back(child.get());
    }
    work += visited;
    return found;
}

void TreeHardLinks::settle(std::uint32_t index, std::size_t& work) const {
    File& file = files_[index];
    if (file.names.empty()) return; // forgotten already
    // One live name has no other link left in the tree. The entry stays in files_ with no names so
    // other files keep their indexes, and forgotten_ counts it for compactFiles.
    if (file.live < 2) {
        for (const NodeRef& name : file.names)
            if (name) placeOf_.erase(name.get());
        work += file.names.size();
        file.names.clear();
        file.names.shrink_to_fit();
        file.live = 0;
        fileOf_.erase(file.key);
        ++forgotten_;
        return;
    }
    // With 6 slots and 4 live names there are 2 gaps, and 2 < 4 returns. With 3 live, 3 gaps reach
    // 3 and the names are closed up.
    if (file.names.size() - file.live < file.live) return;
    // As many gaps as names: closed up, so that the names cost their number.
    work += file.names.size();
    std::erase_if(file.names, [](const NodeRef& name) { return !name; });
    // Closing up shifts the slots, so every live name's place is rewritten.
    for (std::uint32_t slot = 0; slot < file.names.size(); ++slot)
        placeOf_.set(file.names[slot].get(), Place{index, slot});
}

void TreeHardLinks::compactFiles() const {
    // With 10 entries and 5 forgotten, 5 < 5 fails and the entries are compacted. With 4
    // forgotten, 4 < 6 keeps them. Compaction renumbers files, so the indexes are rebuilt.
    if (forgotten_ == 0 || forgotten_ < files_.size() - forgotten_) return;
    std::erase_if(files_, [](const File& file) { return file.names.empty(); });
    forgotten_ = 0;
    rebuildIndex();
}

// Also closes every gap and recounts live. Reserving first means no growth while the table is
// refilled.
void TreeHardLinks::rebuildIndex() const {
    placeOf_.clear();
    fileOf_.clear();
    std::size_t names = 0;
    for (const File& file : files_) names += file.live;
    placeOf_.reserve(names);
    fileOf_.reserve(files_.size());
    for (std::uint32_t index = 0; index < files_.size(); ++index) {
        File& file = files_[index];
        std::erase_if(file.names, [](const NodeRef& name) { return !name; });
        file.live = static_cast<std::uint32_t>(file.names.size());
        for (std::uint32_t slot = 0; slot < file.names.size(); ++slot)
            placeOf_.emplace(file.names[slot].get(), Place{index, slot});
        fileOf_[file.key] = index;
    }
}

std::vector<std::vector<NodeRef>> TreeHardLinks::files() const {
    finishPending();
    std::vector<std::vector<NodeRef>> files;
    for (const File& file : files_) {
        if (file.names.empty()) continue;
        std::vector<NodeRef>& names = files.emplace_back();
        for (const NodeRef& name : file.names)
            if (name) names.push_back(name);
    }
    return files;
}

std::int64_t TreeHardLinks::bytesKeptOutside(const std::vector<NodeRef>& items, const FileNode* root) const {
    std::int64_t kept = 0;
    for (const std::int64_t bytes : bytesKeptOutsideEach(items, root)) kept = saturatingAdd(kept, bytes);
    return kept;
}

std::vector<std::int64_t> TreeHardLinks::bytesKeptOutsideEach(const std::vector<NodeRef>& items,
                                                              const FileNode* root) const {
    // A duplicate item keeps its first index, so for {A, B, A} the third figure stays 0. Null
    // items also stay 0.
    std::vector<std::int64_t> kept(items.size(), 0);
    if (empty() || items.empty() || !root) return kept;
    std::unordered_map<const FileNode*, std::size_t> moving; // item → its first index
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) moving.emplace(items[i].get(), i);
    const auto byItem = bytesKeptOutsideByItem([&](const FileNode* node) { return moving.count(node) > 0; }, root);
    for (const auto& [item, bytes] : byItem) kept[moving.at(item)] = bytes;
    return kept;
}

std::unordered_map<const FileNode*, std::int64_t>
TreeHardLinks::bytesKeptOutsideByItem(const std::function<bool(const FileNode*)>& isItem, const FileNode* root) const {
    finishPending();
    std::unordered_map<const FileNode*, std::int64_t> kept;
    if (empty() || !root) return kept;
    // Where a name lies: outside the tree, or in it, inside the nearest moving item or staying.
    struct Where {
        bool inTree = false;
        const FileNode* item = nullptr; // none: staying
    };
    // Climbs to the root, keeping the first item met on the way, which is the deepest. A name
    // whose ancestors never reach `root` is outside the tree. Each name therefore costs its depth
    // in isItem calls.
    const auto placeOf = [&](const FileNode* name) {
        const FileNode* inItem = nullptr;
        for (const FileNode* n = name; n; n = n->parent()) {
            if (!inItem && isItem(n)) inItem = n;
            if (n == root) return Where{true, inItem};
        }
        return Where{};
    };
    for (const File& file : files_) {
        // Mostly one name counts the file: the others need a look only when it moves.
        std::vector<std::pair<const FileNode*, std::int64_t>> counted;
        for (const NodeRef& name : file.names)
            if (name && name->size() != 0)
                if (const Where place = placeOf(name.get()); place.item) counted.emplace_back(place.item, name->size());
        if (counted.empty()) continue;
        for (const NodeRef& name : file.names)
            if (!name) continue;
            else if (const Where place = placeOf(name.get()); place.inTree && !place.item) {
                for (const auto& [item, bytes] : counted) kept[item] = saturatingAdd(kept[item], bytes);
                // Stops at the first staying name so each file's bytes are added once.
                break;
            }
    }
    return kept;
}

TreeHardLinks::Detached TreeHardLinks::detach(std::span<const NodeRef> detached, const FileNode* root,
                                              TreeEditRecord* record) {
    finishPending();
    Detached outcome;
    if (empty() || !root) return outcome;
    std::vector<const FileNode*> tops;
    tops.reserve(detached.size());
    for (const NodeRef& node : detached)
        if (node) tops.push_back(node.get());
    // The names that left: found below what left when that is smaller than the
    // record, else as the names no longer in the tree.
    std::optional<std::vector<const FileNode*>> leaving = recordedWithin(tops, placeOf_.size(), outcome.work);
    // The walk would have cost more than the record, so every recorded name is checked instead,
    // and those isWithin no longer places under `root` are the ones that left.
    if (!leaving) {
        leaving.emplace();
        for (const File& file : files_)
            for (const NodeRef& name : file.names) {
                ++outcome.work;
                if (name && !isWithin(name.get(), root)) leaving->push_back(name.get());
            }
    }
    // What the names that left counted, by file.
    struct Loss {
        std::uint32_t file = 0;
        std::int64_t size = 0, logical = 0;
    };
    std::vector<Loss> losses;
    std::unordered_map<std::uint32_t, std::size_t> lossOf;
    for (const FileNode* name : *leaving) {
        // Read from the detached node, which keeps its figures, before the name leaves the record.
        // takeOut returns the sentinel for a name that is not recorded or was already taken out,
        // and that name is skipped.
        const std::int64_t size = name->size(), logical = name->logicalSize();
        const std::uint32_t file = takeOut(name, outcome.work);
        if (file == UINT32_MAX) continue;
        const auto [it, fresh] = lossOf.emplace(file, losses.size());
        if (fresh) losses.push_back({file, 0, 0});
        Loss& loss = losses[it->second];
        loss.size = saturatingAdd(loss.size, size);
        loss.logical = saturatingAdd(loss.logical, logical);
    }
    // File order makes the handovers and changes independent of the order in which names left.
    std::sort(losses.begin(), losses.end(), [](const Loss& a, const Loss& b) { return a.file < b.file; });
    for (const Loss& loss : losses) {
        // A loss that counted nothing means the counting name stayed, so there is nothing to hand
        // over.
        if (loss.size == 0 && loss.logical == 0) continue;
        const NodeRef* taker = nullptr;
        bool counted = false;
        // For a file [a (left, 4096), b (0), c (0)], no remaining name counts, so b, the first in
        // slot order, takes 4096.
        for (const NodeRef& name : files_[loss.file].names) {
            if (!name) continue;
            ++outcome.work;
            // A name that stays already counts the file (links counted each time).
            if (name->size() != 0 || name->logicalSize() != 0) {
                counted = true;
                break;
            }
            if (!taker) taker = &name;
        }
        if (!counted && taker) outcome.handovers.push_back({*taker, loss.size, loss.logical});
    }
    // All at once: the takers' paths are corrected and ordered once.
    std::vector<FigureChange> changes;
    changes.reserve(outcome.handovers.size());
    for (const Handover& handover : outcome.handovers)
        changes.push_back({handover.taker.get(), handover.size, handover.logicalSize, 0});
    // fileCount is left at 0 in every change, so only the byte totals along the takers' paths
    // move.
    outcome.work += changeFigures(changes, {}, record);
    // Settling comes after the handovers. A file left with one name still hands its bytes to it
    // and is forgotten only here, while the handover keeps its own reference to the taker.
    for (const Loss& loss : losses) settle(loss.file, outcome.work);
    compactFiles();
    return outcome;
}

void TreeHardLinks::remap(const NodeMapping& mapping) {
    finishPending();
    if (empty()) return;
    // Names without a counterpart drop out, and a file left with fewer than two is not carried
    // over. rebuildIndex then sets live and both indexes, and forgotten_ restarts at 0.
    std::vector<File> files;
    for (File& file : files_) {
        std::vector<NodeRef> names;
        for (const NodeRef& name : file.names)
            if (name)
                if (NodeRef mapped = mapping.counterpart(name)) names.push_back(std::move(mapped));
        if (names.size() >= 2) files.push_back({file.key, std::move(names), 0});
    }
    files_ = std::move(files);
    forgotten_ = 0;
    rebuildIndex();
}

void TreeHardLinks::replaceFolder(const FileNode* old, std::vector<ScannedHardLink> links) {
    // Earlier queued rescans are applied first, so the queue stays in the order the folders were
    // replaced.
    finishPending();
    std::erase_if(links, [](const ScannedHardLink& link) { return !link.node; });
    if (empty() && links.empty()) return;
    sortByFile(links);
    std::size_t work = 0;
    // The names below `old` leave: found in the old folder when it is smaller than
    // the record, else as the names below it.
    const FileNode* const tops[] = {old};
    std::optional<std::vector<const FileNode*>> leaving;
    // With no `old`, nothing leaves, only the new names join.
    if (old) leaving = recordedWithin(tops, placeOf_.size(), work);
    if (!leaving) {
        leaving.emplace();
        if (old)
            for (const File& file : files_)
                for (const NodeRef& name : file.names)
                    if (name && isWithin(name.get(), old)) leaving->push_back(name.get());
    }
    Pending& pending = pending_.emplace_back();
    pending.leaving = std::move(*leaving);
    pending.links = std::move(links);
}

bool TreeHardLinks::advance(std::size_t budget) {
    // A budget of at least 1 guarantees progress. Each call works only on the front update and
    // drops it once it is finished.
    if (!pending_.empty() && !advance(pending_.front(), std::max<std::size_t>(budget, 1))) pending_.pop_front();
    return !pending_.empty();
}

void TreeHardLinks::finishPending() const {
    while (!pending_.empty()) {
        advance(pending_.front(), SIZE_MAX);
        pending_.pop_front();
    }
}

// Three phases resume through `left`, `joined` and `settled`. The budget is checked before each
// step, so a call can overshoot by one file's run of links.
bool TreeHardLinks::advance(Pending& pending, std::size_t budget) const {
    std::size_t work = 0;
    // Files added since the last call, by this or another update, need a `seen` entry.
    if (pending.seen.size() < files_.size()) pending.seen.resize(files_.size(), 0);
    // Each file that lost or gained a name once.
    const auto touch = [&](std::uint32_t file) {
        // addFile in the second phase can append files, so an index may lie past `seen`.
        if (file >= pending.seen.size()) pending.seen.resize(files_.size(), 0);
        if (!pending.seen[file]) {
            pending.seen[file] = 1;
            pending.touched.push_back(file);
        }
    };
    for (; pending.left < pending.leaving.size(); ++pending.left) {
        if (work >= budget) return true;
        if (const std::uint32_t file = takeOut(pending.leaving[pending.left], work); file != UINT32_MAX) touch(file);
    }
    // The new scan's names join their files after the names that stay.
    std::vector<ScannedHardLink>& links = pending.links;
    while (pending.joined < links.size()) {
        if (work >= budget) return true;
        const std::size_t i = pending.joined;
        std::size_t end = i + 1;
        while (end < links.size() && links[end].device == links[i].device && links[end].inode == links[i].inode) ++end;
        const FileKey key{links[i].device, links[i].inode};
        work += end - i;
        if (const auto known = fileOf_.find(key); known != fileOf_.end()) {
            File& file = files_[known->second];
            for (std::size_t k = i; k < end; ++k)
                if (placeOf_.emplace(links[k].node.get(),
                                     Place{known->second, static_cast<std::uint32_t>(file.names.size())})) {
                    file.names.push_back(std::move(links[k].node));
                    ++file.live;
                }
            touch(known->second);
        } else if (end - i >= 2) {
            std::vector<NodeRef> names;
            names.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) names.push_back(std::move(links[k].node));
            addFile(key, std::move(names));
        }
        pending.joined = end;
    }
    if (!pending.sorted) {
        // Settling in file order keeps the result independent of the order the links came in.
        std::sort(pending.touched.begin(), pending.touched.end());
        pending.sorted = true;
    }
    for (; pending.settled < pending.touched.size(); ++pending.settled) {
        if (work >= budget) return true;
        settle(pending.touched[pending.settled], work);
    }
    // Compaction runs only after settling, since it renumbers the files that `touched` refers to.
    compactFiles();
    return false;
}

} // namespace plenwick
