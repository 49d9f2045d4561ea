#pragma once
// Walks a file tree once, spread over threads, and totals its files per extension,
// then turns the totals into the sorted, coloured list of FileTypeStat.

#include "base/StringHash.h"
#include "scanner/FileCategory.h"
#include "scanner/FileNode.h"
#include "scanner/FileTreeLock.h"
#include "scanner/FileTypeStat.h"
#include "scanner/ParallelTreeWalk.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace plenwick {

class FileTypeStatsBuilder {
public:
    // The running total of one extension.
    struct Entry {
        std::int64_t size = 0;
        std::int64_t count = 0;
        FileCategory category = FileCategory::other;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // Extension (empty for none) → its totals.
    using Entries = StringMap<Entry>;

    // Number of nodes a thread handles per hold of the read lock.
    static constexpr std::size_t batchSize = kTreeWalkBatch;

    // Totals the files, links and childless packages below `root` (a null root gives
    // none of them). Each counts its own fileCount, so the counts add up to the
    // root's fileCount; an empty package counts nothing, as an empty folder does.
    // An extension's category is the one its first file in the one-thread order of
    // the walk gives (ParallelTreeWalk.h), so the totals do not depend on `spread`.
    // Each thread takes the read side of `lock` for one batch at a time and checks
    // `stop` between batches: none when it was requested.
    //
    // The tree may change between batches, so the walk keeps a reference to every
    // node it carries over a batch boundary. Those references end up in `heldNodes`
    // so that the caller can drop them on the thread that edits the tree.
    static std::optional<Entries> collect(const NodeRef& root, std::stop_token stop,
                                          std::vector<NodeRef>& heldNodes,
                                          FileTreeLock& lock = FileTreeLock::shared(),
                                          const WalkSpread& spread = {});
    // The same, dropping the carried references itself; for trees no one edits.
    static std::optional<Entries> collect(const NodeRef& root, std::stop_token stop = {},
                                          FileTreeLock& lock = FileTreeLock::shared(),
                                          const WalkSpread& spread = {});

    // The statistics of the tree below `root` as makeStats gives them from collect's
    // totals, made straight from the walk's tables; none when stopped.
    static std::optional<std::vector<FileTypeStat>> collectStats(const NodeRef& root, std::stop_token stop = {},
                                                                 FileTreeLock& lock = FileTreeLock::shared(),
                                                                 const WalkSpread& spread = {});

    // The totals sorted by size descending, then by extension, the i-th coloured
    // with extensionColorForIndex(i).
    static std::vector<FileTypeStat> makeStats(const Entries& entries);
};

} // namespace plenwick
