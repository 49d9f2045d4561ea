#pragma once
// The children of a few large folders in an ordering, found on a worker: what the
// ordering reads is copied from the tree in batches under the read lock, then ordered
// away from the lock with a collation of the worker's own. Any thread.
//
// The children are plain pointers, valid while the tree stays as it was when they
// were copied: whoever takes the orders drops them at the next tree edit, and letting
// go of a million of them costs no more than one (no reference each to release).

#include "outline/OutlineSort.h"

#include <stop_token>
#include <vector>

namespace plenwick {

struct OutlineFolderOrder {
    NodeRef folder;
    // The folder's children in the ordering, as they were in the tree.
    std::vector<FileNode*> children;
};

struct OutlineFolderOrders {
    std::vector<OutlineFolderOrder> folders;
    // False when a folder's children changed under the copy or `stop` was requested:
    // the orders are then of no use.
    bool complete = true;
};

// The children of each of `folders` as `sort.sort` orders them. Not for the size
// orders, which a folder takes from its stored order.
OutlineFolderOrders orderFolderChildren(const OutlineSort& sort, const std::vector<NodeRef>& folders,
                                        const NameCollation& collation, const std::stop_token& stop = {});

} // namespace plenwick
