/*
 * Colours each node by the child of an anchor folder that it descends from. FolderColors caches a
 * single FolderColoring for one base node and version. Its anchor is the base after descending
 * through chains of single, non-empty container children. ChildSlots maps the anchor's children to
 * their indices lazily: it reads children in order only as far as a requested child and records
 * them in an address-keyed table that doubles as it fills. The slot index picks a hue.
 */
#include "app/FolderColors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plenwick {

namespace {

constexpr int hueCycle = 24;
constexpr double goldenHueStep = 0.38196601125;
constexpr double firstHue = 0.58;
constexpr double folderSaturation = 0.62;
constexpr double folderBrightness = 0.92;

RGB folderSlotColor(int slot) {
    // Slot 0 gives the hue 0.58, and slot 1 gives 0.96196601125. Slot 2 gives 1.3439320225, which
    // the floor in the next line brings to 0.3439320225. Slot 24 repeats slot 0.
    const double hue = (slot % hueCycle) * goldenHueStep + firstHue;
    return hsbToRGB(hue - std::floor(hue), folderSaturation, folderBrightness);
}

} // namespace

void ChildSlots::assign(const FileNode& parent) {
    parent_ = &parent;
    // The child count is taken at assign, so children listed later are never read.
    count_ = parent.childCount();
    table_.assign(16, {nullptr, -1});
    listed_ = 0;
}

std::size_t ChildSlots::home(const FileNode* child) const noexcept {
    // Fibonacci hashing of the address; its low bits are alignment.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(child));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

void ChildSlots::insert(const FileNode* child, int index) const {
    // After the swap, `old` holds the previous entries, and each is inserted again into the
    // doubled table; the doubling leaves room, so these inserts do not grow the table again.
    if (2 * (listed_ + 1) > table_.size()) {
        // At most half full: twice the room, every entry placed again.
        std::vector<std::pair<const FileNode*, int>> old(2 * table_.size(), {nullptr, -1});
        old.swap(table_);
        for (const auto& entry : old)
            if (entry.first) insert(entry.first, entry.second);
    }
    const std::size_t mask = table_.size() - 1;
    std::size_t place = home(child);
    while (table_[place].first && table_[place].first != child) place = (place + 1) & mask;
    table_[place] = {child, index};
}

int ChildSlots::find(const FileNode* child) const {
    if (table_.empty() || !child) return -1;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t place = home(child); table_[place].first; place = (place + 1) & mask)
        if (table_[place].first == child) return table_[place].second;
    // Not met yet: read on.
    const auto children = parent_->children();
    const std::size_t count = std::min(count_, children.size());
    while (listed_ < count) {
        const FileNode* next = children[listed_].get();
        const auto index = static_cast<int>(listed_);
        insert(next, index);
        ++listed_;
        if (next == child) return index;
    }
    return -1;
}

const FolderColoring* FolderColors::coloring(const NodeRef& base, std::int64_t version) const {
    if (!base) return nullptr;
    // A cache hit needs the same base and the same version; any other request replaces the single
    // cached coloring.
    if (cache_ && cache_->focus == base && cache_->version == version) return &*cache_;

    const FileNode* anchor = base.get();
    // For example, with base → x → y, where x is base's only child and has one non-empty container
    // child y, the anchor becomes y. The descent stops at a lone child that is not a container or
    // is empty.
    while (anchor->childCount() == 1) {
        const FileNode& only = *anchor->children()[0];
        if (!only.isContainer() || only.childCount() == 0) break;
        anchor = &only;
    }
    FolderColoring coloring;
    coloring.focus = base;
    coloring.version = version;
    coloring.anchor = retainNode(const_cast<FileNode*>(anchor));
    coloring.childSlots.assign(*anchor);
    cache_ = std::move(coloring);
    return &*cache_;
}

RGB FolderColors::color(const FileNode& node, const NodeRef& base, const FileNode* focus, std::int64_t version) const {
    const FolderColoring* coloring = this->coloring(base, version);
    if (!coloring) return defaultNodeColor;
    const FileNode* anchor = coloring->anchor.get();
    for (const FileNode* n = &node; n; n = n->parent()) {
        // Only the ancestor directly below the anchor decides the colour; if it is not found among
        // the anchor's children, the search stops.
        if (n->parent() != anchor) continue;
        const int slot = coloring->childSlots.find(n);
        if (slot >= 0) return folderSlotColor(slot);
        break;
    }
    if (!focus || &node == focus) return defaultNodeColor;
    // The chain of single folders skipped between the focus and the anchor.
    for (const FileNode* n = anchor; n && n != focus; n = n->parent())
        if (n == &node) return folderSlotColor(0);
    return defaultNodeColor;
}

} // namespace plenwick
