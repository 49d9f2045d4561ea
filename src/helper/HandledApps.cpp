#include "helper/HandledApps.h"

#include "apps/AppsHandledNotification.h"

#include "base/PathNames.h"

namespace plenwick {

// What is kept holds the reports it is sized for, as the receiver bounds them.
static_assert(HandledApps::reportKeys == 2 * maximumHandledKeysPerList);
static_assert(HandledApps::reportBytes == maximumHandledBytes);
static_assert(HandledApps::maximumKeyBytes == maximumHandledKeyBytes);

void HandledApps::erase(std::map<std::string, Entry>::iterator it) {
    bytes_ -= cost(it->first, it->second.identity);
    byAge_.erase(Age{it->second.at, it->second.order});
    entries_.erase(it);
}

void HandledApps::prune(Time now) {
    const Time cutoff = now - std::chrono::duration_cast<Time>(lifetime);
    while (!byAge_.empty() && byAge_.begin()->first.first <= cutoff) erase(entries_.find(*byAge_.begin()->second));
}

void HandledApps::mark(const std::vector<std::string>& keys, Source source, Time now, std::int64_t wallSeconds,
                       const std::vector<std::optional<std::string>>& identities) {
    prune(now);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (key.empty() || key.size() > maximumKeyBytes) continue;
        std::optional<std::string> identity;
        if (i < identities.size() && identities[i] && !identities[i]->empty() &&
            identities[i]->size() <= maximumKeyBytes)
            identity = identities[i];
        Source kept = source;
        if (const auto it = entries_.find(key); it != entries_.end()) {
            // What this program moved stays certain when the bus repeats it; only that key.
            if (it->second.source == Source::ownSession) kept = Source::ownSession;
            erase(it);
        }
        // Full: the oldest entries make room.
        const std::size_t keyCost = cost(key, identity);
        while (!entries_.empty() && (entries_.size() >= maximumEntries || bytes_ + keyCost > maximumBytes))
            erase(entries_.find(*byAge_.begin()->second));
        const std::uint64_t order = stored_++;
        const auto stored = entries_.emplace(key, Entry{now, wallSeconds, kept, order, std::move(identity)}).first;
        byAge_.emplace(Age{now, order}, &stored->first);
        bytes_ += keyCost;
    }
}

bool HandledApps::wasRecentlyHandled(const Arrival& arrival, Time now) {
    prune(now);
    const auto namesExactly = [&](const std::string& key) {
        return key == arrival.appID || (arrival.originalPath && key == *arrival.originalPath);
    };
    for (const auto& [key, entry] : entries_) {
        // An entry that knows its item names nothing else: not a later copy of the app
        // at the same place, nor one of the same identifier.
        if (entry.identity && entry.identity != arrival.identity) continue;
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
