#pragma once
// The file-type statistics updated by difference after an edit of the tree: the
// totals of what left are subtracted, those of what entered are added, and new
// extensions continue the colour sequence. Colours of known extensions never change.
// The update is made in place, at the cost of what changed: each changed extension
// is found through an index of the sort keys and moved to its new place.

#include "base/StringHash.h"
#include "scanner/Color.h"
#include "scanner/FileTypeStatsBuilder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plenwick {

using TypeTotals = FileTypeStatsBuilder::Entries;

// What the index of sorted statistics holds of each, the figures of a running total:
// its size, which with the extension gives its place in their order, and its count
// and category, which tell without that place whether an update gives it back.
using IndexedTypeStat = FileTypeStatsBuilder::Entry;
using TypeStatsIndex = StringMap<IndexedTypeStat>;
TypeStatsIndex indexTypeStats(const std::vector<FileTypeStat>& stats);

// Adds `more` into `into`; an extension already present keeps its first category.
void mergeTypeTotals(TypeTotals& into, const TypeTotals& more);

// Updates of up to this many extensions move each changed statistic on its own; larger
// ones take them out and merge them back in one pass.
inline constexpr std::size_t kTypeStatsMovedOneByOne = 8;

// Drops from `removed` and `added` each extension whose update would give back the
// statistic it has: the same files left and came back, as a rescan that found them as
// they were. What is left applies to the same statistics.
void dropUnchangedTypeTotals(const TypeStatsIndex& index, TypeTotals& removed, TypeTotals& added);
// Whether the update gives back every statistic it touches, so that it changes
// nothing: what dropUnchangedTypeTotals would leave of it is empty. Changes neither.
bool typeTotalsGiveBack(const TypeStatsIndex& index, const TypeTotals& removed, const TypeTotals& added);

// The colour of a new statistic's extension: its old one, or the next of the sequence.
using TypeStatColour = std::function<RGB(const std::string& ext)>;

// Applies one update to `stats` (sorted: size descending, then extension), which stay
// sorted, and to their `index`; new extensions get colours from `nextColorIndex` on,
// recorded in `colors`. Returns whether the statistics changed.
bool applyTypeStatsDelta(std::vector<FileTypeStat>& stats, TypeStatsIndex& index, ExtensionColors& colors,
                         int& nextColorIndex, const TypeTotals& removed, const TypeTotals& added);
// The same, the colours of new statistics given by `colourOf`.
bool applyTypeStatsDelta(std::vector<FileTypeStat>& stats, TypeStatsIndex& index, const TypeStatColour& colourOf,
                         const TypeTotals& removed, const TypeTotals& added);
// The same for statistics without an index.
void applyTypeStatsDelta(std::vector<FileTypeStat>& stats, ExtensionColors& colors, int& nextColorIndex,
                         const TypeTotals& removed, const TypeTotals& added);

} // namespace plenwick
