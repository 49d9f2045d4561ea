#include "scanner/FileTypeStatsBuilder.h"

#include "base/SaturatingSize.h"
#include "scanner/Color.h"

#include <algorithm>
#include <cstring>

namespace plenwick {
namespace {

using Entry = FileTypeStatsBuilder::Entry;

// Totals per extension, of one thread's part of a walk. Extensions of up to 16 bytes
// (nearly all) are packed into two words and found in a small open-addressing table;
// longer ones go to a map. Each total remembers the place in the walk of the node
// that started it, whose kind gave it its category, so that merged totals take the
// category the first node in the whole walk gives.
class Totals {
public:
    Totals() : slots_(64) {}

    void add(const FileNode& node, WalkOrder order) {
        const std::string_view ext = fileExtensionView(node.name(), buffer_);
        const auto category = [&] { return categoryFor(node.kind(), ext); };
        Entry& entry = ext.size() <= sizeof(Key::bytes) ? shortTotal(keyOf(ext), ext, order, category).entry
                                                        : longTotal(ext, order, category).entry;
        entry.size = saturatingAdd(entry.size, node.size());
        entry.count += node.fileCount();
    }

    // Adds `other`'s totals to these.
    void absorb(const Totals& other) {
        for (const ShortRecord& record : other.short_) {
            const Total& more = record.total;
            merge(shortTotal(record.key, record.ext, more.first, [&] { return more.entry.category; }), more);
        }
        for (const auto& [ext, more] : other.long_)
            merge(longTotal(ext, more.first, [&] { return more.entry.category; }), more);
    }

    // The totals as statistics, in no order, without colours.
    std::vector<FileTypeStat> takeStats() {
        std::vector<FileTypeStat> stats;
        stats.reserve(long_.size() + short_.size());
        for (auto& [ext, total] : long_) stats.push_back({ext, total.entry.category, total.entry.size, total.entry.count, {}});
        for (ShortRecord& record : short_)
            stats.push_back({std::move(record.ext), record.total.entry.category, record.total.entry.size,
                             record.total.entry.count, {}});
        return stats;
    }

    FileTypeStatsBuilder::Entries take() {
        FileTypeStatsBuilder::Entries entries;
        entries.reserve(long_.size() + short_.size());
        for (auto& [ext, total] : long_) entries.emplace(ext, total.entry);
        for (ShortRecord& record : short_) entries.emplace(std::move(record.ext), record.total.entry);
        return entries;
    }

private:
    struct Key {
        std::uint64_t bytes[2] = {0, 0};
        std::uint32_t length = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        std::int32_t index = -1; // into short_, -1 when free
    };
    struct Total {
        Entry entry;
        WalkOrder first = 0; // the node that started it
    };
    struct ShortRecord {
        Key key;
        std::string ext;
        Total total;
    };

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
    Total& shortTotal(const Key& key, std::string_view ext, WalkOrder order, const Category& startCategory) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.index >= 0) {
                if (slot.key == key) return short_[static_cast<std::size_t>(slot.index)].total;
                continue;
            }
            slot.key = key;
            slot.index = static_cast<std::int32_t>(short_.size());
            short_.push_back({key, std::string(ext), {{0, 0, startCategory()}, order}});
            if (short_.size() * 2 > slots_.size()) grow();
            return short_.back().total;
        }
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index < 0) continue;
            std::size_t i = hash(slot.key) & mask;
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

    std::vector<Slot> slots_;
    std::vector<ShortRecord> short_;
    StringMap<Total> long_;
    ExtensionBuffer buffer_;
};

// One thread's totals, on a cache line of its own.
struct alignas(64) ThreadTotals {
    Totals totals;
};

// The totals of the walk below `root`, merged into the first thread's; none when stopped.
std::optional<ThreadTotals> walkTotals(const NodeRef& root, std::stop_token stop, std::vector<NodeRef>& heldNodes,
                                       FileTreeLock& lock, const WalkSpread& spread) {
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
    if (!walkTreeInParallel(root, std::move(stop), heldNodes, lock, spread, visit)) return std::nullopt;
    for (std::size_t i = 1; i < threads.size(); ++i) threads[0].totals.absorb(threads[i].totals);
    return std::move(threads[0]);
}

// Sorts by size descending, then by extension (unique), comparing the first eight
// bytes of the extensions as one number and the rest only when those are equal.
void sortDistinct(std::vector<FileTypeStat>& stats) {
    struct Key {
        std::int64_t size;
        std::uint64_t prefix; // big-endian, so that numbers order as the bytes do
        std::uint32_t index;
    };
    std::vector<Key> keys(stats.size());
    for (std::size_t i = 0; i < stats.size(); ++i) {
        unsigned char bytes[8] = {};
        std::memcpy(bytes, stats[i].ext.data(), std::min<std::size_t>(8, stats[i].ext.size()));
        std::uint64_t prefix = 0;
        for (unsigned char byte : bytes) prefix = prefix << 8 | byte;
        keys[i] = {stats[i].size, prefix, static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&stats](const Key& a, const Key& b) {
        if (a.size != b.size) return a.size > b.size;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return stats[a.index].ext < stats[b.index].ext;
    });
    std::vector<FileTypeStat> sorted;
    sorted.reserve(stats.size());
    for (const Key& key : keys) sorted.push_back(std::move(stats[key.index]));
    stats = std::move(sorted);
}

} // namespace

std::optional<FileTypeStatsBuilder::Entries> FileTypeStatsBuilder::collect(const NodeRef& root, std::stop_token stop,
                                                                           std::vector<NodeRef>& heldNodes,
                                                                           FileTreeLock& lock,
                                                                           const WalkSpread& spread) {
    std::optional<ThreadTotals> totals = walkTotals(root, std::move(stop), heldNodes, lock, spread);
    if (!totals) return std::nullopt;
    return totals->totals.take();
}

std::optional<std::vector<FileTypeStat>> FileTypeStatsBuilder::collectStats(const NodeRef& root, std::stop_token stop,
                                                                             FileTreeLock& lock,
                                                                             const WalkSpread& spread) {
    std::vector<NodeRef> held;
    std::optional<ThreadTotals> totals = walkTotals(root, std::move(stop), held, lock, spread);
    if (!totals) return std::nullopt;
    std::vector<FileTypeStat> stats = totals->totals.takeStats();
    sortDistinct(stats);
    for (std::size_t i = 0; i < stats.size(); ++i) stats[i].rgb = extensionColorForIndex(i);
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
