#pragma once
// Which name of a file with several links in a scanned tree carries its bytes. The
// scan counts a file on whichever name a worker met first, which differs from scan
// to scan; once the tree is complete the bytes move to the name first by path (raw
// bytes), so every scan of the same tree counts them on the same name. The totals of
// the folders that hold all the names do not change.

#include "scanner/DiskScanner.h"

#include <cstddef>
#include <vector>

namespace plenwick {

// `links`: the scan's record of its files with several links (sorted here by file),
// in a tree that is the scan's own and not yet shared. Only files counted on a
// recorded name are settled (a name in a folder whose children are not recorded
// keeps what it counted). Folders whose figures change have their children sorted
// again. Returns how many files moved their bytes.
std::size_t settleHardLinkCarriers(std::vector<ScannedHardLink>& links);

// Whether a's url() comes before b's in byte order, found from the names below the
// two nodes' nearest common folder without building either path.
bool pathPrecedes(const FileNode& a, const FileNode& b);

} // namespace plenwick
