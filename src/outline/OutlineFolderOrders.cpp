/*
 * Orders the children of the given folders off the main thread, in two phases per folder.
 * copyChildren takes their pointers, sort fields and names out of the tree under short read locks,
 * one batch at a time; orderFolderChildren then sorts the copies without any lock. Names are
 * packed into one string with end offsets and become views only after copying ends, since
 * appending may move the string's bytes. A change in a folder's child count, or a stop request,
 * abandons the whole result.
 */
#include "outline/OutlineFolderOrders.h"

#include "outline/OutlineWalks.h"
#include "scanner/FileTreeLock.h"

#include <string>
#include <string_view>

namespace plenwick {

namespace {

// Copies the children of `folder` with their fields and names; false when the
// folder's list changed between batches.
bool copyChildren(const FileNode& folder, std::vector<FileNode*>& children, std::vector<OutlineSortFields>& fields,
                  std::string& nameBytes, std::vector<std::size_t>& nameEnds,
                  const std::stop_token& stop) {
    std::size_t count = 0;
    {
        // The count is read under its own lock, and each batch checks it again, because the lock
        // is released between batches.
        FileTreeLock::ReadGuard lock;
        count = folder.childCount();
    }
    children.reserve(count);
    fields.reserve(count);
    nameEnds.reserve(count);
    // Each pass copies at most kOutlineWalkBatch children, so the read lock is held for one batch
    // at a time.
    while (children.size() < count) {
        if (stop.stop_requested()) return false;
        FileTreeLock::ReadGuard lock;
        const auto listed = folder.children();
        if (listed.size() != count) return false;
        const std::size_t end = std::min(count, children.size() + kOutlineWalkBatch);
        for (std::size_t i = children.size(); i < end; ++i) {
            const FileNode& child = *listed[i];
            children.push_back(listed[i].get());
            fields.push_back(OutlineSortFields::of(child));
            nameBytes.append(child.name());
            nameEnds.push_back(nameBytes.size());
        }
    }
    return true;
}

} // namespace

OutlineFolderOrders orderFolderChildren(const OutlineSort& sort, const std::vector<NodeRef>& folders,
                                        const NameCollation& collation, const std::stop_token& stop) {
    OutlineFolderOrders out;
    for (const NodeRef& folder : folders) {
        OutlineFolderOrder& order = out.folders.emplace_back();
        order.folder = folder;
        std::vector<OutlineSortFields> fields;
        std::string nameBytes;
        std::vector<std::size_t> nameEnds;
        // On failure, the folder's partly filled entry stays in `out`, with `complete` false.
        if (!copyChildren(*folder, order.children, fields, nameBytes, nameEnds, stop)) {
            out.complete = false;
            return out;
        }
        std::vector<std::string_view> names;
        names.reserve(nameEnds.size());
        std::size_t start = 0;
        // Example: names "ab" then "c" give ends 2 and 3, so the views are bytes 0 to 2 and 2 to
        // 3.
        for (std::size_t end : nameEnds) {
            names.emplace_back(nameBytes.data() + start, end - start);
            start = end;
        }
        if (stop.stop_requested()) {
            out.complete = false;
            return out;
        }
        // `positions` holds indexes into the copied arrays in sorted order; the copied children
        // are rearranged by them.
        const std::vector<std::uint32_t> positions = sort.order(fields, names, collation);
        std::vector<FileNode*> sorted;
        sorted.reserve(positions.size());
        for (std::uint32_t i : positions) sorted.push_back(order.children[i]);
        order.children = std::move(sorted);
    }
    return out;
}

} // namespace plenwick
