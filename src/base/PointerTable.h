#pragma once
// A table from pointers to 32-bit values, for passes over many nodes at once: one
// array with open addressing, no allocation per entry, so that a hundred thousand
// lookups cost a millisecond or two. Keys are never null.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plenwick {

class PointerTable {
public:
    explicit PointerTable(std::size_t expected = 0) { reserve(expected); }

    std::size_t size() const noexcept { return size_; }
    bool contains(const void* key) const noexcept { return find(key) != nullptr; }

    // The value stored for `key`, or null; valid until the next insertion.
    const std::uint32_t* find(const void* key) const noexcept {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.key == key) return &slot.value;
            if (!slot.key) return nullptr; // the table is never full: a free slot ends every search
        }
    }

    // Stores `value` for `key` unless the key is there; returns the value stored and
    // whether it was stored now.
    std::pair<std::uint32_t, bool> emplace(const void* key, std::uint32_t value) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.key == key) return {slot.value, false};
            if (!slot.key) {
                slot = {key, value};
                ++size_;
                return {value, true};
            }
        }
    }
    bool insert(const void* key) { return emplace(key, 0).second; }
    // Stores `value` for `key`, over what was stored.
    void assign(const void* key, std::uint32_t value) {
        if (emplace(key, value).second) return;
        for (std::size_t i = slotOf(key);; i = (i + 1) & mask_)
            if (slots_[i].key == key) {
                slots_[i].value = value;
                return;
            }
    }

    void reserve(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) capacity *= 2;
        if (capacity > slots_.size()) rehash(capacity);
    }

private:
    struct Slot {
        const void* key = nullptr;
        std::uint32_t value = 0;
    };

    std::size_t slotOf(const void* key) const noexcept {
        // Nodes are 8-byte aligned: the low bits say nothing.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 3;
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
    }

    void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

    void rehash(std::size_t capacity) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.key) emplace(slot.key, slot.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

} // namespace plenwick
