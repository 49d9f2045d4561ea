#include "scanner/HardLinkCarriers.h"

#include "base/SaturatingSize.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <unordered_set>

namespace plenwick {

namespace {

bool counts(const FileNode& node) noexcept { return node.size() != 0 || node.logicalSize() != 0; }

// Moves `from`'s bytes to `to`, and their ancestors' figures with them up to the
// folder that holds both, noting each folder whose children changed.
void moveBytes(FileNode& from, FileNode& to, std::unordered_set<FileNode*>& reorder) {
    const std::int64_t size = from.size(), logical = from.logicalSize();
    std::unordered_set<const FileNode*> aboveTo;
    for (const FileNode* n = to.parent(); n; n = n->parent()) aboveTo.insert(n);
    FileNode* common = nullptr;
    for (FileNode* n = from.parent(); n; n = n->parent()) {
        reorder.insert(n);
        if (aboveTo.count(n)) {
            common = n;
            break;
        }
        n->setSize(lessPart(n->size(), size));
        n->setLogicalSize(lessPart(n->logicalSize(), logical));
    }
    for (FileNode* n = to.parent(); n && n != common; n = n->parent()) {
        reorder.insert(n);
        n->setSize(saturatingAdd(n->size(), size));
        n->setLogicalSize(saturatingAdd(n->logicalSize(), logical));
    }
    from.setSize(0);
    from.setLogicalSize(0);
    to.setSize(size);
    to.setLogicalSize(logical);
}

std::size_t depthOf(const FileNode& node) noexcept {
    std::size_t depth = 0;
    for (const FileNode* n = node.parent(); n; n = n->parent()) ++depth;
    return depth;
}

} // namespace

bool pathPrecedes(const FileNode& a, const FileNode& b) {
    if (&a == &b) return false;
    if (a.parent() && a.parent() == b.parent()) {
        // Names in one folder (the usual case): the path ends after either.
        const std::string_view na = a.name(), nb = b.name();
        if (!na.empty() && !nb.empty() && na != nb) return na < nb;
    }
    // Each side raised to the same depth, then both until their parents meet: the
    // paths share everything up to that parent, and differ from the names below it on.
    const FileNode* x = &a;
    const FileNode* y = &b;
    std::size_t dx = depthOf(a), dy = depthOf(b);
    for (; dx > dy; --dx) x = x->parent();
    for (; dy > dx; --dy) y = y->parent();
    if (x == y) return x == &a; // one is the other's ancestor: the shorter path first
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    const std::string_view nx = x->name(), ny = y->name();
    // Different trees, names the path leaves no separator after, or two alike: as the
    // paths say.
    if (!x->parent() || nx.empty() || ny.empty() || nx == ny) return a.url() < b.url();
    const std::size_t common = std::min(nx.size(), ny.size());
    if (const int order = nx.substr(0, common).compare(ny.substr(0, common))) return order < 0;
    // One name begins the other: the shorter one's path goes on with a separator, or ends.
    if (nx.size() < ny.size()) return x == &a || '/' < static_cast<unsigned char>(ny[common]);
    return y != &b && static_cast<unsigned char>(nx[common]) < '/';
}

std::size_t settleHardLinkCarriers(std::vector<ScannedHardLink>& links) {
    const auto byFile = [](const ScannedHardLink& a, const ScannedHardLink& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    };
    // A record of one file (or in file order already) is only checked.
    if (!std::is_sorted(links.begin(), links.end(), byFile)) std::sort(links.begin(), links.end(), byFile);
    std::unordered_set<FileNode*> reorder;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].device == links[i].device && links[end].inode == links[i].inode) ++end;
        // One pass over the names: each node is reached into once.
        FileNode* carrier = nullptr;
        FileNode* first = nullptr;
        std::size_t names = 0;
        for (std::size_t k = i; k < end; ++k) {
            FileNode* node = links[k].node.get();
            if (!node) continue;
            ++names;
            if (!carrier && counts(*node)) carrier = node;
            if (!first || pathPrecedes(*node, *first)) first = node;
        }
        // Only files that a recorded name counts are settled.
        if (carrier && names >= 2) {
            if (first != carrier) {
                moveBytes(*carrier, *first, reorder);
                ++moved;
            }
        }
        i = end;
    }
    for (FileNode* folder : reorder) folder->sortChildren();
    return moved;
}

} // namespace plenwick
