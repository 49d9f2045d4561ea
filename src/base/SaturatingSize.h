#pragma once
// Byte counts that never wrap. A sparse file may claim up to 2^63 - 1 bytes and a
// file system may report more blocks than 64-bit bytes hold, so a sum of sizes stops
// at the largest figure instead of wrapping negative; a figure there means "at least
// this much".

#include <atomic>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace plenwick {

inline constexpr std::int64_t largestSize = std::numeric_limits<std::int64_t>::max();

// a + b, held at the largest (or the smallest) figure where it would wrap.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? largestSize : std::numeric_limits<std::int64_t>::min();
}

// `total` less `part`, where `total` is a sum that counted `part`: a saturated total
// stays saturated (how much it held past the largest figure is not known), and none
// falls below 0.
constexpr std::int64_t lessPart(std::int64_t total, std::int64_t part) noexcept {
    if (total == largestSize) return total;
    return total - part < 0 ? 0 : total - part;
}

// The bytes of `blocks` 512-byte blocks, held at the largest figure; a negative
// count is none.
template <std::integral Count>
constexpr std::int64_t bytesOfBlocks(Count blocks) noexcept {
    if constexpr (std::is_signed_v<Count>)
        if (blocks < 0) return 0;
    const auto count = static_cast<std::uint64_t>(blocks);
    return count > static_cast<std::uint64_t>(largestSize) / 512 ? largestSize : static_cast<std::int64_t>(count * 512);
}

// A length a file system reports unsigned, held at the largest figure.
constexpr std::int64_t reportedLength(std::uint64_t length) noexcept {
    return length > static_cast<std::uint64_t>(largestSize) ? largestSize : static_cast<std::int64_t>(length);
}

// Adds `value` to `total`, held as saturatingAdd holds it. Safe among threads.
inline void addSaturating(std::atomic<std::int64_t>& total, std::int64_t value) noexcept {
    if (value == 0) return;
    std::int64_t current = total.load(std::memory_order_relaxed);
    // Each failed exchange means another thread added first: the loop ends.
    while (!total.compare_exchange_weak(current, saturatingAdd(current, value), std::memory_order_relaxed)) {
    }
}

} // namespace plenwick
