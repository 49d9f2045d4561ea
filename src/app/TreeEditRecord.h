#pragma once
// What one edit of the tree changed, for the views that follow the edit in place of
// listing the whole tree again: the subtrees that left it and those that came in
// (each alive while the record is), and every folder whose children, their figures or
// their order changed, every ancestor of such a folder among them. An edit made
// without a record (`complete` false) may have changed anything.

#include "scanner/FileNode.h"

#include <vector>

namespace plenwick {

struct TreeEditRecord {
    bool complete = false;
    std::vector<NodeRef> left;
    std::vector<NodeRef> arrived;
    std::vector<const FileNode*> changedFolders;
};

} // namespace plenwick
