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

} // namespace

std::size_t settleHardLinkCarriers(std::vector<ScannedHardLink>& links) {
    const auto byFile = [](const ScannedHardLink& a, const ScannedHardLink& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    };
    std::sort(links.begin(), links.end(), byFile);
    std::unordered_set<FileNode*> reorder;
    std::size_t moved = 0;
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].device == links[i].device && links[end].inode == links[i].inode) ++end;
        FileNode* carrier = nullptr;
        std::size_t names = 0;
        for (std::size_t k = i; k < end; ++k) {
            if (!links[k].node) continue;
            ++names;
            if (!carrier && counts(*links[k].node)) carrier = links[k].node.get();
        }
        // Paths are built only for files that a recorded name counts.
        if (carrier && names >= 2) {
            FileNode* first = nullptr;
            std::string firstPath;
            for (std::size_t k = i; k < end; ++k) {
                if (!links[k].node) continue;
                std::string path = links[k].node->url();
                if (!first || path < firstPath) {
                    first = links[k].node.get();
                    firstPath = std::move(path);
                }
            }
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
