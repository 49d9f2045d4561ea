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

namespace {

// Calls `each` with the names of every file.
template <class Each>
void forEachFile(const std::vector<NodeRef>& names, const std::vector<std::uint32_t>& ends, Each each) {
    std::uint32_t begin = 0;
    for (const std::uint32_t end : ends) {
        each(std::span<const NodeRef>(names.data() + begin, end - begin));
        begin = end;
    }
}

} // namespace

void TreeHardLinks::sortByFile(std::vector<ScannedHardLink>& links) {
    const auto byFile = [](const ScannedHardLink& a, const ScannedHardLink& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    };
    if (!std::is_sorted(links.begin(), links.end(), byFile)) std::sort(links.begin(), links.end(), byFile);
}

TreeHardLinks TreeHardLinks::fromScan(std::vector<ScannedHardLink> links) {
    std::erase_if(links, [](const ScannedHardLink& link) { return !link.node; });
    sortByFile(links);
    TreeHardLinks record;
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].device == links[i].device && links[end].inode == links[i].inode) ++end;
        if (end - i >= 2) {
            for (std::size_t k = i; k < end; ++k) record.names_.push_back(std::move(links[k].node));
            record.ends_.push_back(static_cast<std::uint32_t>(record.names_.size()));
            record.keys_.push_back({links[i].device, links[i].inode});
        }
        i = end;
    }
    return record;
}

std::int64_t TreeHardLinks::bytesKeptOutside(const std::vector<NodeRef>& items, const FileNode* root) const {
    std::int64_t kept = 0;
    for (const std::int64_t bytes : bytesKeptOutsideEach(items, root)) kept = saturatingAdd(kept, bytes);
    return kept;
}

std::vector<std::int64_t> TreeHardLinks::bytesKeptOutsideEach(const std::vector<NodeRef>& items,
                                                              const FileNode* root) const {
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
    std::unordered_map<const FileNode*, std::int64_t> kept;
    if (empty() || !root) return kept;
    // Where a name lies: outside the tree, or in it, inside the nearest moving item or staying.
    struct Place {
        bool inTree = false;
        const FileNode* item = nullptr; // none: staying
    };
    const auto placeOf = [&](const FileNode* name) {
        const FileNode* inItem = nullptr;
        for (const FileNode* n = name; n; n = n->parent()) {
            if (!inItem && isItem(n)) inItem = n;
            if (n == root) return Place{true, inItem};
        }
        return Place{};
    };
    forEachFile(names_, ends_, [&](std::span<const NodeRef> file) {
        // Mostly one name counts the file: the others need a look only when it moves.
        std::vector<std::pair<const FileNode*, std::int64_t>> counted;
        for (const NodeRef& name : file)
            if (name->size() != 0)
                if (const Place place = placeOf(name.get()); place.item) counted.emplace_back(place.item, name->size());
        if (counted.empty()) return;
        for (const NodeRef& name : file)
            if (const Place place = placeOf(name.get()); place.inTree && !place.item) {
                for (const auto& [item, bytes] : counted) kept[item] = saturatingAdd(kept[item], bytes);
                return;
            }
    });
    return kept;
}

std::vector<TreeHardLinks::Handover> TreeHardLinks::handOverBytes(const FileNode* root) {
    std::vector<Handover> handovers;
    if (!root) return handovers;
    forEachFile(names_, ends_, [&](std::span<const NodeRef> file) {
        std::int64_t size = 0, logical = 0;
        const NodeRef* taker = nullptr;
        for (const NodeRef& name : file) {
            if (!isWithin(name.get(), root)) {
                size = saturatingAdd(size, name->size());
                logical = saturatingAdd(logical, name->logicalSize());
                continue;
            }
            // A name that stays already counts the file (links counted each time).
            if (name->size() != 0 || name->logicalSize() != 0) return;
            if (!taker) taker = &name;
        }
        if (!taker || (size == 0 && logical == 0)) return;
        handovers.push_back({*taker, size, logical});
    });
    // All at once: the takers' paths are corrected and ordered once.
    std::vector<FigureChange> changes;
    changes.reserve(handovers.size());
    for (const Handover& handover : handovers)
        changes.push_back({handover.taker.get(), handover.size, handover.logicalSize, 0});
    changeFigures(changes);
    return handovers;
}

void TreeHardLinks::remap(const NodeMapping& mapping) {
    if (empty()) return;
    std::vector<NodeRef> names;
    std::vector<std::uint32_t> ends;
    std::vector<FileKey> keys;
    std::size_t file = 0;
    forEachFile(names_, ends_, [&](std::span<const NodeRef> group) {
        const std::size_t begin = names.size();
        for (const NodeRef& name : group)
            if (NodeRef mapped = mapping.counterpart(name)) names.push_back(std::move(mapped));
        if (names.size() - begin >= 2) {
            ends.push_back(static_cast<std::uint32_t>(names.size()));
            keys.push_back(keys_[file]);
        } else {
            names.resize(begin);
        }
        ++file;
    });
    names_ = std::move(names);
    ends_ = std::move(ends);
    keys_ = std::move(keys);
}

void TreeHardLinks::replaceFolder(const FileNode* old, std::vector<ScannedHardLink> links) {
    std::erase_if(links, [](const ScannedHardLink& link) { return !link.node; });
    sortByFile(links);
    // The files are in key order, as the new scan's names: the two are merged in one
    // pass, and what stays is moved over, not copied.
    std::vector<NodeRef> names;
    names.reserve(names_.size() + links.size());
    std::vector<std::uint32_t> ends;
    std::vector<FileKey> keys;
    const auto close = [&](std::size_t begin, const FileKey& key) {
        if (names.size() - begin >= 2) {
            ends.push_back(static_cast<std::uint32_t>(names.size()));
            keys.push_back(key);
        } else {
            names.resize(begin);
        }
    };
    std::size_t file = 0, link = 0, begin = 0;
    const auto keyOfLink = [&links](std::size_t i) { return FileKey{links[i].device, links[i].inode}; };
    while (file < ends_.size() || link < links.size()) {
        const bool fromRecord = file < ends_.size() && (link == links.size() || !(keyOfLink(link) < keys_[file]));
        const FileKey key = fromRecord ? keys_[file] : keyOfLink(link);
        const std::size_t start = names.size();
        if (fromRecord) {
            for (std::size_t i = begin; i < ends_[file]; ++i)
                if (!isWithin(names_[i].get(), old)) names.push_back(std::move(names_[i]));
            begin = ends_[file++];
        }
        for (; link < links.size() && keyOfLink(link) == key; ++link) names.push_back(std::move(links[link].node));
        close(start, key);
    }
    names_ = std::move(names);
    ends_ = std::move(ends);
    keys_ = std::move(keys);
}

} // namespace plenwick
