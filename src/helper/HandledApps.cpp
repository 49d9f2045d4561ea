#include "helper/HandledApps.h"

#include "apps/AppsHandledNotification.h"

#include "base/PathNames.h"

namespace plenwick {

// What is kept holds the reports it is sized for, as the receiver bounds them.
static_assert(HandledApps::reportKeys == 2 * maximumHandledKeysPerList);
static_assert(HandledApps::reportBytes == maximumHandledBytes);
static_assert(HandledApps::maximumKeyBytes == maximumHandledKeyBytes);

void HandledApps::erase(std::map<std::string, Entry>::iterator it) {
    bytes_ -= cost(it->first);
    byAge_.erase(Age{it->second.at, it->second.order});
    entries_.erase(it);
}

void HandledApps::prune(Time now) {
    const Time cutoff = now - std::chrono::duration_cast<Time>(lifetime);
    while (!byAge_.empty() && byAge_.begin()->first.first <= cutoff) erase(entries_.find(*byAge_.begin()->second));
}

void HandledApps::mark(const std::vector<std::string>& keys, Source source, Time now, std::int64_t wallSeconds) {
    prune(now);
    for (const std::string& key : keys) {
        if (key.empty() || key.size() > maximumKeyBytes) continue;
        Source kept = source;
        if (const auto it = entries_.find(key); it != entries_.end()) {
            // What this program moved stays certain when the bus repeats it; only that key.
            if (it->second.source == Source::ownSession) kept = Source::ownSession;
            erase(it);
        }
        // Full: the oldest entries make room.
        while (!entries_.empty() && (entries_.size() >= maximumEntries || bytes_ + cost(key) > maximumBytes))
            erase(entries_.find(*byAge_.begin()->second));
        const std::uint64_t order = stored_++;
        const auto stored = entries_.emplace(key, Entry{now, wallSeconds, kept, order}).first;
        byAge_.emplace(Age{now, order}, &stored->first);
        bytes_ += cost(key);
    }
}

bool HandledApps::wasRecentlyHandled(const Arrival& arrival, Time now) {
    prune(now);
    const auto namesExactly = [&](const std::string& key) {
        return key == arrival.appID || (arrival.originalPath && key == *arrival.originalPath);
    };
    for (const auto& [key, entry] : entries_) {
        if (entry.source == Source::ownSession) {
            if (namesExactly(key) || lastPathComponent(key) == arrival.trashedName) return true;
            continue;
        }
        // From the bus: only a real Trash move close to the report.
        if (!arrival.originalPath || !arrival.deletedAt || !namesExactly(key)) continue;
        const std::int64_t earliest = entry.wallSeconds - deletedBeforeReport.count();
        const std::int64_t latest = entry.wallSeconds + lifetime.count();
        if (*arrival.deletedAt >= earliest && *arrival.deletedAt <= latest) return true;
    }
    return false;
}

} // namespace plenwick
