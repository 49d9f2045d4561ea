#pragma once
// The applications that were dealt with elsewhere a moment ago: app identifiers and
// paths reported after apps or their leftovers were moved to the Trash. An entry counts
// for two minutes; the Trash watcher's report of such an app is not an offer.
//
// Two sources are told apart. What this program's own sessions moved is known for
// certain. What arrives on the session bus may come from anyone there, so it is
// bounded and believed narrowly: it silences only an arrival that a real Trash move
// put there (its info file names where it came from and when), that was deleted close
// to the report, and whose identifier or original path the report names exactly.
// A key may carry the identity of the item it names on disk (itemIdentity): it then
// names that item only, and a later copy at the same place or of the same identifier
// is judged as any other arrival.
// What is kept stays bounded however much is reported: at most `maximumEntries` keys
// and `maximumBytes`, the oldest dropped first, the expired ones at every mark. The
// bounds hold `reportsKept` reports full to what the receiver keeps of one, so that a
// move of many apps, announced in several, is held whole.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plenwick {

class HandledApps {
public:
    using Time = std::chrono::milliseconds; // on a monotonic clock
    static constexpr std::chrono::seconds lifetime{120};
    static constexpr std::size_t maximumKeyBytes = 4096;
    // What one report may carry (the receiver's bounds): two lists of 256 keys, 128 KiB.
    static constexpr std::size_t reportKeys = 2 * 256;
    static constexpr std::size_t reportBytes = 128 * 1024;
    static constexpr std::size_t reportsKept = 8;
    // A key costs its bytes and this much bookkeeping (its nodes in both maps).
    static constexpr std::size_t entryOverhead = 160;
    static constexpr std::size_t maximumEntries = reportsKept * reportKeys;
    static constexpr std::size_t maximumBytes = reportsKept * (reportBytes + reportKeys * entryOverhead);
    // A report follows the move it tells of (the programs post once the app is in the
    // Trash) or precedes it (a move announced before it starts); a deletion this much
    // before the report still counts, one up to `lifetime` after it too.
    static constexpr std::chrono::seconds deletedBeforeReport{10};

    enum class Source { ownSession, bus };

    // An app that arrived in the Trash, as it is judged.
    struct Arrival {
        std::string appID;
        std::string trashedName;                // its name in the Trash
        std::optional<std::string> originalPath; // from its info file
        std::optional<std::int64_t> deletedAt;   // its info file's date, seconds since the epoch
        std::optional<std::string> identity{};   // of the item in the Trash
    };

    // Stores the keys with the time of the report (`now` monotonic, `wallSeconds` since
    // the epoch), each with the identity of the same index when there is one. Empty
    // keys and keys over `maximumKeyBytes` are dropped, as are identities that long.
    void mark(const std::vector<std::string>& keys, Source source, Time now, std::int64_t wallSeconds,
              const std::vector<std::optional<std::string>>& identities = {});
    // Drops the expired entries, then: whether an entry names the arrival. An entry of
    // this program's sessions names it by its identifier, its original path, or a path
    // ending in its name in the Trash; an entry from the bus only by its identifier or
    // its original path, and only for an arrival deleted close to the report. An entry
    // with an identity names only the arrival of that identity.
    bool wasRecentlyHandled(const Arrival& arrival, Time now);

    std::size_t size() const noexcept { return entries_.size(); }
    // The bytes the entries hold, keys and bookkeeping.
    std::size_t bytes() const noexcept { return bytes_; }

private:
    struct Entry {
        Time at;
        std::int64_t wallSeconds;
        Source source;
        std::uint64_t order; // when it was stored, among all
        std::optional<std::string> identity;
    };
    using Age = std::pair<Time, std::uint64_t>; // oldest first
    static std::size_t cost(const std::string& key, const std::optional<std::string>& identity) noexcept {
        return key.size() + (identity ? identity->size() : 0) + entryOverhead;
    }

    void prune(Time now);
    void erase(std::map<std::string, Entry>::iterator it);

    std::map<std::string, Entry> entries_;
    std::map<Age, const std::string*> byAge_; // the keys of `entries_`, oldest first
    std::uint64_t stored_ = 0;
    std::size_t bytes_ = 0;
};

} // namespace plenwick
