#pragma once
// The scan-wide record of hard-linked files already counted: 16 shards,
// each with its own lock, chosen by a multiplicative hash of the inode number;
// and a worker's memory in front of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace plenwick {

class ScannerHardLinkSet {
public:
    static constexpr unsigned shardCount = 16;

    struct Key {
        std::uint64_t device; // widened to 64 bits: Linux device numbers do not fit 32
        std::uint64_t inode;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // Records (device, inode); true when it was not there yet (this copy counts).
    bool insert(std::uint64_t device, std::uint64_t inode);
    bool contains(std::uint64_t device, std::uint64_t inode) const;
    std::size_t size() const;

    // Top 4 bits of inode × 0x9E3779B97F4A7C15 (wrapping).
    static unsigned shardIndex(std::uint64_t inode) noexcept {
        return static_cast<unsigned>((inode * 0x9E3779B97F4A7C15ull) >> 60);
    }

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return static_cast<std::size_t>((k.inode ^ (k.device * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull >> 7);
        }
    };
    struct alignas(64) Shard {
        mutable std::mutex lock;
        std::unordered_set<Key, KeyHash> keys;
    };
    std::array<Shard, shardCount> shards_;
};

// One worker's memory of the files it found in the set: a file once recorded stays,
// so a further name of one met lately is answered without taking the shard's lock
// (every name of a file with many links falls in the same shard). A small table, one
// file a slot, the latest kept.
class ScannerHardLinkMemo {
public:
    static constexpr unsigned slotCount = 256;

    // As set.insert(device, inode).
    bool insert(ScannerHardLinkSet& set, std::uint64_t device, std::uint64_t inode) {
        Slot& slot = slots_[slotIndex(inode)];
        if (slot.used && slot.inode == inode && slot.device == device) return false;
        const bool first = set.insert(device, inode);
        slot = Slot{device, inode, true};
        return first;
    }

    // Top 8 bits of inode × 0x9E3779B97F4A7C15 (wrapping).
    static unsigned slotIndex(std::uint64_t inode) noexcept {
        return static_cast<unsigned>((inode * 0x9E3779B97F4A7C15ull) >> 56);
    }

private:
    struct Slot {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool used = false;
    };
    std::array<Slot, slotCount> slots_{};
};

} // namespace plenwick
