/*
 * Walks each place in turn, lists its names and classifies each path by its app kind. Only kinds
 * whose row supplies keptIdentity are read, all through one EntryReads budget shared across
 * places. The deadline, the stop token, maxKeptApps and the byte budget can each end the walk
 * early, and cutShort then tells callers the list may be incomplete.
 */
#include "apps/KeptApps.h"

#include "apps/AppFolderApp.h"
#include "apps/AppImage.h"
#include "apps/AppKinds.h"
#include "apps/NotAppFolders.h"
#include "base/Descriptor.h"
#include "base/PathNames.h"

#include <algorithm>
#include <fcntl.h>

namespace plenwick {

KeptApps readKeptApps(const std::vector<std::string>& places, std::stop_token stop,
                      std::optional<std::chrono::steady_clock::time_point> deadline) {
    // Without a caller's deadline, the reading gets maxKeptAppsTime from now.
    if (!deadline) deadline = std::chrono::steady_clock::now() + maxKeptAppsTime;
    KeptApps kept;
    std::optional<NotAppFolders> notApps;
    // The entry count lets each of maxKeptApps apps read maxAppFolderEntriesRead entries, while
    // the bytes are shared by all.
    EntryReads reads(EntryReadBudget{maxKeptApps * maxAppFolderEntriesRead, maxKeptAppEntryBytes});
    std::vector<std::string> seen;
    std::size_t read = 0;
    for (const std::string& place : places) {
        const Descriptor folder(::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder) continue;
        const std::optional<std::vector<std::string>> names = namesIn(folder.get(), maxKeptAppPlaceNames, stop);
        if (!names) {
            kept.cutShort = true; // more names than looked at, or stopped
            continue;
        }
        for (const std::string& name : *names) {
            if (stop.stop_requested() || std::chrono::steady_clock::now() >= *deadline) {
                kept.cutShort = true;
                return kept;
            }
            const std::string path = normalizedPathOrSelf(appendingPathComponent(place, name));
            // Overlapping or repeated places normalise to the same path, which is read only once.
            if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
            seen.push_back(path);
            if (!notApps) notApps.emplace();
            const std::optional<AppKind> kind = appKindAt(path, *notApps);
            const AppKindRow* row = kind ? &appKindRow(*kind) : nullptr;
            if (!row || !row->keptIdentity) continue;
            // Checked after the kind test, so names that are no kept app never use up the count.
            if (read == maxKeptApps || reads.budget.spent()) {
                kept.cutShort = true;
                return kept;
            }
            ++read;
            if (auto identity = row->keptIdentity(path, stop, reads)) {
                kept.apps.push_back({path, std::move(identity->first), std::move(identity->second)});
            } else if (row->folder && reads.budget.nextCap(maxAppEntrySize) < maxAppEntrySize) {
                kept.cutShort = true; // its entry may have been left unread for the bytes
                return kept;
            }
        }
    }
    if (stop.stop_requested()) kept.cutShort = true;
    return kept;
}

} // namespace plenwick
