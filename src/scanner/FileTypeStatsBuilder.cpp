#include "scanner/FileTypeStatsBuilder.h"

#include "base/ParallelFor.h"
#include "base/SaturatingSize.h"
#include "scanner/Color.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

namespace plenwick {
namespace {

using Entry = FileTypeStatsBuilder::Entry;

// Totals per extension, of one thread's part of a walk. Extensions of up to 16 bytes
// (nearly all) are packed into two words, which are all their records keep of them,
// and found in a small open-addressing table; longer ones go to a map. Each total
// remembers the place in the walk of the node that started it, whose kind gave it its
// category, so that merged totals take the category the first node in the whole walk
// gives.
class Totals {
public:

    void add(const FileNode& node, WalkOrder order) {
        const std::string_view ext = fileExtensionView(node.name(), buffer_);
        const auto category = [&] { return categoryFor(node.kind(), ext); };
        Entry& entry = ext.size() <= sizeof(Key::bytes) ? shortTotal(keyOf(ext), order, category).entry
                                                        : longTotal(ext, order, category).entry;
        entry.size = saturatingAdd(entry.size, node.size());
        entry.count += node.fileCount();
    }

    // Adds `other`'s totals to these.
    void absorb(const Totals& other) {
        for (const ShortRecord& record : other.short_) absorbShort(record);
        for (const auto& [ext, more] : other.long_) absorbLong(ext, more);
    }

    // The part of `parts` each extension falls in: the parts split the extensions by
    // hash, so that each part can be merged on a thread of its own. Orders the short
    // totals by part, part p's from starts[p] to starts[p + 1], so that each part reads
    // its own in one run; these totals are only read from afterwards (their table no
    // longer finds them).
    void groupShortByPart(std::size_t parts, std::vector<std::size_t>& starts) {
        std::vector<std::uint32_t> partOfRecord(short_.size());
        starts.assign(parts + 1, 0);
        for (std::size_t i = 0; i < short_.size(); ++i) {
            partOfRecord[i] = static_cast<std::uint32_t>(partOf(hash(short_[i].key), parts));
            ++starts[partOfRecord[i] + 1];
        }
        for (std::size_t p = 0; p < parts; ++p) starts[p + 1] += starts[p];
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        std::vector<ShortRecord> grouped(short_.size());
        for (std::size_t i = 0; i < short_.size(); ++i) grouped[next[partOfRecord[i]]++] = short_[i];
        short_ = std::move(grouped);
    }

    // Adds `other`'s short totals from `begin` to `end` (of its grouped ones), and its
    // long ones of part `part` of `parts`.
    void absorbPart(const Totals& other, std::size_t begin, std::size_t end, std::size_t part, std::size_t parts) {
        // The slots of the records a few ahead are fetched meanwhile (reserve made the
        // table large enough for all of them, so it does not move).
        constexpr std::size_t ahead = 8;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + ahead < end && !slots_.empty())
                __builtin_prefetch(&slots_[hash(other.short_[i + ahead].key) & (slots_.size() - 1)]);
            absorbShort(other.short_[i]);
        }
        for (const auto& [ext, more] : other.long_)
            if (partOf(std::hash<std::string_view>{}(ext), parts) == part) absorbLong(ext, more);
    }

    // How many totals these hold.
    std::size_t size() const noexcept { return short_.size() + long_.size(); }

    // Makes room for `count` totals of short extensions; while these hold none.
    void reserve(std::size_t count) {
        short_.reserve(count);
        std::size_t slots = std::max(slots_.size(), kFirstSlots);
        while (count * 2 > slots) slots *= 2;
        if (slots != slots_.size()) slots_.assign(slots, Slot{});
    }

    FileTypeStatsBuilder::Entries take() {
        FileTypeStatsBuilder::Entries entries;
        entries.reserve(long_.size() + short_.size());
        for (auto& [ext, total] : long_) entries.emplace(ext, total.entry);
        for (ShortRecord& record : short_) entries.emplace(extOf(record.key), record.total.entry);
        return entries;
    }

    // A total in the order of the statistics: what orders it (its size, then the first
    // sixteen bytes of its extension as two big-endian numbers, so that numbers order as
    // the bytes do, then its length), and the rest of the total, so that the merge of
    // the sorted rows reads them in order and never looks the records up.
    struct Row {
        std::int64_t size;
        std::uint64_t high, low;
        std::int64_t count;
        std::uint32_t length;
        std::uint32_t index; // of a long extension, into the long totals
        FileCategory category;
    };

    // These totals' rows sorted by size descending, then by extension. The long
    // totals leave their map for a list the rows point into.
    std::vector<Row> sortedRows() {
        longs_.reserve(long_.size());
        for (auto& entry : long_) longs_.emplace_back(entry.first, entry.second);
        long_.clear();
        std::vector<Row> rows;
        rows.reserve(short_.size() + longs_.size());
        for (std::size_t i = 0; i < short_.size(); ++i) {
            const Key& key = short_[i].key;
            const Entry& entry = short_[i].total.entry;
            rows.push_back({entry.size, bigEndian(key.bytes[0]), bigEndian(key.bytes[1]), entry.count, key.length, 0,
                            entry.category});
        }
        for (std::size_t i = 0; i < longs_.size(); ++i) {
            const std::string& ext = longs_[i].first;
            std::uint64_t words[2];
            std::memcpy(words, ext.data(), sizeof words);
            const Entry& entry = longs_[i].second.entry;
            rows.push_back({entry.size, bigEndian(words[0]), bigEndian(words[1]), entry.count,
                            static_cast<std::uint32_t>(std::min<std::size_t>(ext.size(), UINT32_MAX)),
                            static_cast<std::uint32_t>(i), entry.category});
        }
        std::sort(rows.begin(), rows.end(), [this](const Row& a, const Row& b) { return before(*this, a, *this, b); });
        return rows;
    }

    // Whether row `a` of `ta` goes before row `b` of `tb` (rows of distinct extensions).
    static bool before(const Totals& ta, const Row& a, const Totals& tb, const Row& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        // The first sixteen bytes are equal: a short extension is the other's start.
        if (a.length > sizeof(Key::bytes) && b.length > sizeof(Key::bytes)) return ta.longExt(a) < tb.longExt(b);
        return a.length < b.length;
    }

    // The statistic of a row, a long extension taken from these totals; without a colour.
    FileTypeStat takeStat(const Row& row) {
        if (row.length <= sizeof(Key::bytes)) {
            const std::uint64_t words[2] = {bigEndian(row.high), bigEndian(row.low)};
            return {std::string(reinterpret_cast<const char*>(words), row.length), row.category, row.size, row.count, {}};
        }
        return {std::move(longs_[row.index].first), row.category, row.size, row.count, {}};
    }

private:
    struct Key {
        std::uint64_t bytes[2] = {0, 0};
        std::uint32_t length = 0;
        bool operator==(const Key&) const = default;
    };
    // A place in the table: the total's record, and the low bits of its key's hash,
    // which rule out most other keys without a look at the record and place it again
    // when the table grows.
    struct Slot {
        std::uint32_t tag = 0;
        std::int32_t index = -1; // into short_, -1 when free
    };
    struct Total {
        Entry entry;
        WalkOrder first = 0; // the node that started it
    };
    struct ShortRecord {
        Key key;
        Total total;
    };

    static std::string extOf(const Key& key) { return {reinterpret_cast<const char*>(key.bytes), key.length}; }

    static std::uint64_t bigEndian(std::uint64_t word) noexcept {
        if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
        return word;
    }

    const std::string& longExt(const Row& row) const { return longs_[row.index].first; }

    static Key keyOf(std::string_view ext) noexcept {
        Key key;
        if (!ext.empty()) std::memcpy(key.bytes, ext.data(), ext.size());
        key.length = static_cast<std::uint32_t>(ext.size());
        return key;
    }

    static std::size_t hash(const Key& k) noexcept {
        std::uint64_t h = (k.bytes[0] ^ k.length) * 0x9E3779B97F4A7C15ULL;
        h ^= (k.bytes[1] + (h >> 29)) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    // The part of `parts` a hash falls in, from its high bits: the table's slots
    // are chosen by its low ones, which a part's totals would otherwise share.
    static std::size_t partOf(std::size_t hash, std::size_t parts) noexcept {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) >> 32) * parts >> 32);
    }

    void absorbShort(const ShortRecord& record) {
        const Total& more = record.total;
        merge(shortTotal(record.key, more.first, [&] { return more.entry.category; }), more);
    }

    void absorbLong(const std::string& ext, const Total& more) {
        merge(longTotal(ext, more.first, [&] { return more.entry.category; }), more);
    }

    static void merge(Total& into, const Total& more) {
        into.entry.size = saturatingAdd(into.entry.size, more.entry.size);
        into.entry.count += more.entry.count;
        if (more.first < into.first) {
            into.first = more.first;
            into.entry.category = more.entry.category;
        }
    }

    // The total of `ext`, made empty when there is none yet, started at `order` in
    // the category `startCategory()` gives.
    template <class Category>
    Total& shortTotal(const Key& key, WalkOrder order, const Category& startCategory) {
        if (slots_.empty()) slots_.assign(kFirstSlots, Slot{});
        const std::size_t mask = slots_.size() - 1;
        const std::size_t h = hash(key);
        const auto tag = static_cast<std::uint32_t>(h);
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.index >= 0) {
                if (slot.tag == tag) {
                    ShortRecord& record = short_[static_cast<std::size_t>(slot.index)];
                    if (record.key == key) return record.total;
                }
                continue;
            }
            slot.tag = tag;
            slot.index = static_cast<std::int32_t>(short_.size());
            short_.push_back({key, {{0, 0, startCategory()}, order}});
            if (short_.size() * 2 > slots_.size()) grow();
            return short_.back().total;
        }
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        // Bound by memory latency once the table outgrows the caches: the new places
        // of the slots a few ahead are fetched meanwhile.
        constexpr std::size_t ahead = 16;
        for (std::size_t k = 0; k < old.size(); ++k) {
            if (k + ahead < old.size()) __builtin_prefetch(&slots_[old[k + ahead].tag & mask]);
            const Slot& slot = old[k];
            if (slot.index < 0) continue;
            std::size_t i = slot.tag & mask;
            while (slots_[i].index >= 0) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    template <class Category>
    Total& longTotal(std::string_view ext, WalkOrder order, const Category& startCategory) {
        auto it = long_.find(ext);
        if (it == long_.end()) it = long_.emplace(std::string(ext), Total{{0, 0, startCategory()}, order}).first;
        return it->second;
    }

    // The table is made at the first total: a thread of the walk that gets no node
    // (a small tree is walked by one) costs nothing.
    static constexpr std::size_t kFirstSlots = 1024;
    std::vector<Slot> slots_;
    std::vector<ShortRecord> short_;
    StringMap<Total> long_;
    std::vector<std::pair<std::string, Total>> longs_; // the long totals once sorted
    ExtensionBuffer buffer_;
};

// One thread's totals, on a cache line of its own.
struct alignas(64) ThreadTotals {
    Totals totals;
    // Once grouped by part (Totals::groupShortByPart), where each part starts.
    std::vector<std::size_t> starts;
    bool grouped = false;
};

// From this many totals over all threads on, the threads merge them at once, each
// the extensions of one part; below it, waking them takes longer than merging. A
// thread that gathered this many itself groups them by part as soon as it is done
// walking, so that no round of the threads is spent on that alone.
constexpr std::size_t kSplitMergeFrom = 4096;

// Each thread's totals of the walk below `root`; none when stopped.
std::optional<std::vector<ThreadTotals>> walkTotals(const NodeRef& root, std::stop_token stop,
                                                    std::vector<NodeRef>& heldNodes, FileTreeLock& lock,
                                                    const WalkSpread& spread) {
    std::vector<ThreadTotals> threads(spread.resolvedThreads());
    auto visit = [&threads](unsigned thread, const FileNode& node, WalkOrder order) {
        switch (node.kind()) {
        case FileNode::Kind::file:
        case FileNode::Kind::symlink: threads[thread].totals.add(node, order); break;
        case FileNode::Kind::package:
            // A package whose contents were not recorded stands for its files. An empty
            // one holds no file, and the tree counts none for it.
            if (node.childCount() == 0 && node.fileCount() > 0) threads[thread].totals.add(node, order);
            break;
        case FileNode::Kind::directory:
        case FileNode::Kind::inaccessible: break;
        }
    };
    auto finished = [&threads](unsigned thread) {
        ThreadTotals& own = threads[thread];
        if (threads.size() == 1 || own.totals.size() < kSplitMergeFrom) return;
        own.totals.groupShortByPart(threads.size(), own.starts);
        own.grouped = true;
    };
    if (!walkTreeInParallel(root, std::move(stop), heldNodes, lock, spread, visit, finished)) return std::nullopt;
    return threads;
}

// The most totals the threads hold: their count once merged, or more where threads
// share extensions.
std::size_t totalsBound(const std::vector<ThreadTotals>& threads) {
    std::size_t totals = 0;
    for (const ThreadTotals& thread : threads) totals += thread.totals.size();
    return totals;
}

// The threads' totals merged into parts that share no extension, each part handed to
// `finish` on the thread that merged it; `beside` runs on one more thread meanwhile.
template <class Finish, class Beside>
void mergeTotals(std::vector<ThreadTotals>& threads, const Finish& finish, const Beside& beside) {
    const bool anyGrouped =
        std::any_of(threads.begin(), threads.end(), [](const ThreadTotals& thread) { return thread.grouped; });
    if (!anyGrouped && (threads.size() == 1 || totalsBound(threads) < kSplitMergeFrom)) {
        for (std::size_t i = 1; i < threads.size(); ++i) threads[0].totals.absorb(threads[i].totals);
        finish(0, threads[0].totals);
        beside();
        return;
    }
    const std::size_t parts = threads.size();
    // Those the walk left ungrouped, each fewer than kSplitMergeFrom unless none was grouped.
    std::vector<std::size_t> left;
    for (std::size_t t = 0; t < threads.size(); ++t)
        if (!threads[t].grouped) left.push_back(t);
    const auto group = [&](std::size_t i) {
        ThreadTotals& thread = threads[left[i]];
        thread.totals.groupShortByPart(parts, thread.starts);
        thread.grouped = true;
    };
    if (anyGrouped) {
        for (std::size_t i = 0; i < left.size(); ++i) group(i);
    } else {
        parallelFor(left.size(), group, static_cast<unsigned>(parts));
    }
    std::vector<ThreadTotals> merged(parts);
    parallelFor(
        parts + 1,
        [&](std::size_t part) {
            if (part == parts) return beside();
            Totals& into = merged[part].totals;
            std::size_t count = 0;
            for (const ThreadTotals& thread : threads) count += thread.starts[part + 1] - thread.starts[part];
            into.reserve(count);
            for (const ThreadTotals& thread : threads)
                into.absorbPart(thread.totals, thread.starts[part], thread.starts[part + 1], part, parts);
            finish(part, into);
        },
        static_cast<unsigned>(parts + 1));
}

// One part's totals with their rows sorted by size descending, then by extension.
struct SortedStats {
    Totals totals;
    std::vector<Totals::Row> rows;

    std::size_t size() const noexcept { return rows.size(); }

    // Whether the i-th of these goes before the j-th of `other`.
    bool before(std::size_t i, const SortedStats& other, std::size_t j) const {
        return Totals::before(totals, rows[i], other.totals, other.rows[j]);
    }
};

// Sorted parts that share no extension merged into `stats`, which holds room for at
// least all of them and is cut to their count, coloured by position. The list is cut
// into as many runs as there are parts, at splitters sampled from all of them; each
// run is merged on a thread of its own.
void mergeSorted(std::vector<SortedStats>& parts, std::vector<FileTypeStat>& stats) {
    const std::size_t count = parts.size();
    std::size_t total = 0;
    for (const SortedStats& part : parts) total += part.size();
    stats.resize(total);
    if (total == 0) return;

    // Samples from every part, sorted; every count-th of them cuts the runs.
    struct Place {
        std::size_t part, index;
    };
    std::vector<Place> samples;
    for (std::size_t p = 0; p < count; ++p)
        for (std::size_t k = 1; k <= count; ++k)
            if (const std::size_t i = parts[p].size() * k / (count + 1); i < parts[p].size()) samples.push_back({p, i});
    std::sort(samples.begin(), samples.end(), [&](const Place& a, const Place& b) {
        return parts[a.part].before(a.index, parts[b.part], b.index);
    });
    // bounds[r][p]: where run r starts in part p; the last row is every part's end.
    std::vector<std::vector<std::size_t>> bounds(1, std::vector<std::size_t>(count, 0));
    const std::size_t runs = total < kSplitMergeFrom ? 1 : count;
    for (std::size_t r = 1; r < runs && r * count - 1 < samples.size(); ++r) {
        const Place cut = samples[r * count - 1];
        std::vector<std::size_t> row(count);
        for (std::size_t p = 0; p < count; ++p) {
            // The elements of part p before the cut.
            std::size_t low = 0, high = parts[p].size();
            while (low < high) {
                const std::size_t mid = (low + high) / 2;
                if (p == cut.part ? mid < cut.index : parts[p].before(mid, parts[cut.part], cut.index)) low = mid + 1;
                else high = mid;
            }
            row[p] = std::max(low, bounds.back()[p]);
        }
        bounds.push_back(std::move(row));
    }
    std::vector<std::size_t> ends(count);
    for (std::size_t p = 0; p < count; ++p) ends[p] = parts[p].size();
    bounds.push_back(std::move(ends));

    parallelFor(
        bounds.size() - 1,
        [&](std::size_t r) {
            std::vector<std::size_t> next = bounds[r];
            const std::vector<std::size_t>& end = bounds[r + 1];
            std::size_t out = 0, last = 0;
            for (std::size_t p = 0; p < count; ++p) {
                out += next[p];
                last += end[p];
            }
            // A tournament over the parts' next rows: each node holds the part whose row
            // goes first below it (`count` for none), the root the next row of the run,
            // so that taking a row replays one path of comparisons, not one per part.
            std::size_t leaves = 1;
            while (leaves < count) leaves *= 2;
            std::vector<std::size_t> winner(2 * leaves, count);
            const auto first = [&](std::size_t a, std::size_t b) {
                if (a == count) return b;
                if (b == count) return a;
                return parts[a].before(next[a], parts[b], next[b]) ? a : b;
            };
            for (std::size_t p = 0; p < count; ++p) winner[leaves + p] = next[p] < end[p] ? p : count;
            for (std::size_t i = leaves - 1; i >= 1; --i) winner[i] = first(winner[2 * i], winner[2 * i + 1]);
            for (; out < last; ++out) {
                const std::size_t best = winner[1];
                SortedStats& from = parts[best];
                stats[out] = from.totals.takeStat(from.rows[next[best]++]);
                stats[out].rgb = extensionColorForIndex(out);
                std::size_t i = leaves + best;
                winner[i] = next[best] < end[best] ? best : count;
                for (i /= 2; i >= 1; i /= 2) winner[i] = first(winner[2 * i], winner[2 * i + 1]);
            }
        },
        static_cast<unsigned>(runs));
}

} // namespace

std::optional<FileTypeStatsBuilder::Entries> FileTypeStatsBuilder::collect(const NodeRef& root, std::stop_token stop,
                                                                           std::vector<NodeRef>& heldNodes,
                                                                           FileTreeLock& lock,
                                                                           const WalkSpread& spread) {
    std::optional<std::vector<ThreadTotals>> threads = walkTotals(root, std::move(stop), heldNodes, lock, spread);
    if (!threads) return std::nullopt;
    std::vector<Entries> parts(threads->size());
    mergeTotals(*threads, [&](std::size_t part, Totals& totals) { parts[part] = totals.take(); }, [] {});
    Entries entries = std::move(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) entries.merge(parts[i]);
    return entries;
}

std::optional<std::vector<FileTypeStat>> FileTypeStatsBuilder::collectStats(const NodeRef& root, std::stop_token stop,
                                                                             FileTreeLock& lock,
                                                                             const WalkSpread& spread) {
    std::vector<NodeRef> held;
    std::optional<std::vector<ThreadTotals>> threads = walkTotals(root, std::move(stop), held, lock, spread);
    if (!threads) return std::nullopt;
    // Each part sorted on its own thread, then the sorted parts merged. The list they
    // go to is laid out beside the sorts: 200,000 statistics take milliseconds to make
    // room for, which one thread would otherwise spend with the others waiting.
    std::vector<SortedStats> parts(threads->size());
    std::vector<FileTypeStat> stats;
    const std::size_t bound = totalsBound(*threads);
    mergeTotals(
        *threads,
        [&](std::size_t part, Totals& totals) {
            parts[part].totals = std::move(totals);
            parts[part].rows = parts[part].totals.sortedRows();
        },
        [&] { stats.resize(bound); });
    mergeSorted(parts, stats);
    return stats;
}

std::optional<FileTypeStatsBuilder::Entries> FileTypeStatsBuilder::collect(const NodeRef& root, std::stop_token stop,
                                                                           FileTreeLock& lock,
                                                                           const WalkSpread& spread) {
    std::vector<NodeRef> held;
    return collect(root, std::move(stop), held, lock, spread);
}

std::vector<FileTypeStat> FileTypeStatsBuilder::makeStats(const Entries& entries) {
    std::vector<FileTypeStat> stats;
    stats.reserve(entries.size());
    for (const auto& [ext, entry] : entries) stats.push_back({ext, entry.category, entry.size, entry.count, {}});
    sortTypeStats(stats);
    for (std::size_t i = 0; i < stats.size(); ++i) stats[i].rgb = extensionColorForIndex(i);
    return stats;
}

} // namespace plenwick
