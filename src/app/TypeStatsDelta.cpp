#include "app/TypeStatsDelta.h"

#include "base/SaturatingSize.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace plenwick {

namespace {

bool comesBefore(const FileTypeStat& a, std::int64_t size, std::string_view ext) noexcept {
    return a.size != size ? a.size > size : std::string_view(a.ext) < ext;
}

// Where the statistic of `ext` stands, or where one of that size and extension belongs.
std::size_t placeOf(const std::vector<FileTypeStat>& stats, std::int64_t size, std::string_view ext) {
    const auto it = std::partition_point(stats.begin(), stats.end(),
                                         [&](const FileTypeStat& s) { return comesBefore(s, size, ext); });
    return static_cast<std::size_t>(it - stats.begin());
}

// Moves the statistic at `from`, whose size changed, to its place in the order.
void reorder(std::vector<FileTypeStat>& stats, std::size_t from) {
    const auto at = stats.begin() + static_cast<std::ptrdiff_t>(from);
    const FileTypeStat& moved = *at;
    if (from > 0 && !comesBefore(stats[from - 1], moved.size, moved.ext)) {
        const auto to = std::partition_point(stats.begin(), at, [&](const FileTypeStat& s) {
            return comesBefore(s, moved.size, moved.ext);
        });
        std::rotate(to, at, at + 1);
    } else if (from + 1 < stats.size() && comesBefore(stats[from + 1], moved.size, moved.ext)) {
        const auto to = std::partition_point(at + 1, stats.end(), [&](const FileTypeStat& s) {
            return comesBefore(s, moved.size, moved.ext);
        });
        std::rotate(at, at + 1, to);
    }
}

} // namespace

TypeStatsIndex indexTypeStats(const std::vector<FileTypeStat>& stats) {
    TypeStatsIndex index;
    index.reserve(stats.size());
    for (const FileTypeStat& stat : stats) index.emplace(stat.ext, IndexedTypeStat{stat.size, stat.count, stat.category});
    return index;
}

void mergeTypeTotals(TypeTotals& into, const TypeTotals& more) {
    for (const auto& [ext, entry] : more) {
        auto [it, inserted] = into.try_emplace(ext, entry);
        if (inserted) continue;
        it->second.size = saturatingAdd(it->second.size, entry.size);
        it->second.count += entry.count;
    }
}

namespace {

// Whether taking `entry` out of the statistic `known` and putting it back in gives the
// same statistic. One that keeps other files keeps its category and comes back to its
// size (a saturated one stays saturated); one that loses them all is made anew from
// what entered, with its colour.
bool givesBack(const IndexedTypeStat& known, const FileTypeStatsBuilder::Entry& entry) noexcept {
    return known.count > entry.count
               ? known.size >= entry.size
               : known.count == entry.count && known.size == entry.size && known.category == entry.category;
}

} // namespace

void dropUnchangedTypeTotals(const TypeStatsIndex& index, TypeTotals& removed, TypeTotals& added) {
    for (auto it = removed.begin(); it != removed.end();) {
        const auto& [ext, entry] = *it;
        const auto back = added.find(ext);
        const auto known = index.find(ext);
        if (back == added.end() || !(back->second == entry) || known == index.end() || !givesBack(known->second, entry)) {
            ++it;
            continue;
        }
        added.erase(back);
        it = removed.erase(it);
    }
}

bool typeTotalsGiveBack(const TypeStatsIndex& index, const TypeTotals& removed, const TypeTotals& added) {
    if (removed.size() != added.size()) return false;
    for (const auto& [ext, entry] : removed) {
        const auto back = added.find(ext);
        if (back == added.end() || !(back->second == entry)) return false;
        const auto known = index.find(ext);
        if (known == index.end() || !givesBack(known->second, entry)) return false;
    }
    return true;
}

bool applyTypeStatsDelta(std::vector<FileTypeStat>& stats, TypeStatsIndex& index, ExtensionColors& colors,
                         int& nextColorIndex, const TypeTotals& removed, const TypeTotals& added) {
    return applyTypeStatsDelta(
        stats, index,
        [&](const std::string& ext) {
            auto colour = colors.find(ext);
            if (colour == colors.end()) {
                colour = colors.emplace(ext, extensionColorForIndex(nextColorIndex)).first;
                ++nextColorIndex;
            }
            return colour->second;
        },
        removed, added);
}

bool applyTypeStatsDelta(std::vector<FileTypeStat>& stats, TypeStatsIndex& index, const TypeStatColour& colourOf,
                         const TypeTotals& removed, const TypeTotals& added) {
    // A few changes move their statistics one by one; more are taken out, changed,
    // and merged back in one pass, so that no update moves the others more than twice.
    const bool fewChanges = removed.size() + added.size() <= kTypeStatsMovedOneByOne;
    std::vector<std::size_t> takenPlaces;  // of statistics taken out, when not moved one by one
    std::vector<FileTypeStat> taken;       // those statistics, changed, and new ones
    StringMap<std::size_t> takenAt;        // extension → its place in `taken`
    bool changed = false;

    // The statistic of a known extension, ready to change: in place when moved one by
    // one, else taken out. Reordered (one by one) by `settle`.
    auto statOf = [&](TypeStatsIndex::iterator known) -> std::pair<FileTypeStat*, std::size_t> {
        if (!fewChanges) {
            if (auto it = takenAt.find(known->first); it != takenAt.end()) return {&taken[it->second], 0};
        }
        const std::size_t at = placeOf(stats, known->second.size, known->first);
        if (fewChanges) return {&stats[at], at};
        takenPlaces.push_back(at);
        takenAt.emplace(known->first, taken.size());
        taken.push_back(stats[at]);
        return {&taken.back(), 0};
    };
    auto settle = [&](std::size_t at) {
        if (fewChanges) reorder(stats, at);
    };

    for (const auto& [ext, entry] : removed) {
        const auto known = index.find(ext);
        if (known == index.end()) continue;
        auto [stat, at] = statOf(known);
        const auto count = stat->count - entry.count;
        if (count < 1) {
            if (fewChanges) stats.erase(stats.begin() + static_cast<std::ptrdiff_t>(at));
            else stat->count = 0; // dropped when merged back
            index.erase(known);
            changed = true;
            continue;
        }
        const std::int64_t size = lessPart(stat->size, entry.size);
        changed = changed || count != stat->count || size != stat->size;
        stat->count = known->second.count = count;
        stat->size = known->second.size = size;
        settle(at);
    }

    // New extensions take their colours in the order of the statistics themselves
    // (size, then extension), so the result does not depend on the map's order.
    for (const FileTypeStat& entry : FileTypeStatsBuilder::makeStats(added)) {
        const auto [known, isNew] = index.try_emplace(entry.ext, IndexedTypeStat{entry.size, entry.count, entry.category});
        if (!isNew) {
            auto [stat, at] = statOf(known);
            const std::int64_t size = saturatingAdd(stat->size, entry.size);
            changed = changed || entry.count != 0 || size != stat->size;
            stat->count = known->second.count = stat->count + entry.count;
            stat->size = known->second.size = size;
            settle(at);
            continue;
        }
        FileTypeStat stat = entry;
        stat.rgb = colourOf(entry.ext);
        changed = true;
        if (fewChanges) {
            stats.insert(stats.begin() + static_cast<std::ptrdiff_t>(placeOf(stats, stat.size, stat.ext)),
                         std::move(stat));
        } else {
            // An extension that left in this update and came back is a new statistic:
            // the one taken out is gone with its count of 0.
            taken.push_back(std::move(stat));
        }
    }
    if (fewChanges) return changed;

    // The rest closes up, the changed ones (still counting files) are sorted and merged in.
    std::sort(takenPlaces.begin(), takenPlaces.end());
    std::size_t kept = 0, next = 0;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (next < takenPlaces.size() && takenPlaces[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) stats[kept] = std::move(stats[i]);
        ++kept;
    }
    stats.resize(kept);
    std::erase_if(taken, [](const FileTypeStat& stat) { return stat.count < 1; });
    std::sort(taken.begin(), taken.end(),
              [](const FileTypeStat& a, const FileTypeStat& b) { return comesBefore(a, b.size, b.ext); });
    std::move(taken.begin(), taken.end(), std::back_inserter(stats));
    std::inplace_merge(stats.begin(), stats.begin() + static_cast<std::ptrdiff_t>(kept), stats.end(),
                       [](const FileTypeStat& a, const FileTypeStat& b) { return comesBefore(a, b.size, b.ext); });
    return changed;
}

void applyTypeStatsDelta(std::vector<FileTypeStat>& stats, ExtensionColors& colors, int& nextColorIndex,
                         const TypeTotals& removed, const TypeTotals& added) {
    TypeStatsIndex index = indexTypeStats(stats);
    applyTypeStatsDelta(stats, index, colors, nextColorIndex, removed, added);
}

} // namespace plenwick
