/*
 * Compares names in natural order. Both names are walked together, digit runs compare by numeric
 * value, and other bytes compare with ASCII letters case-folded. Non-ASCII names are first put in
 * canonical composition, and names still tied go by their raw bytes. ranksByNumber composes each
 * name once before sorting indices, while NameCollation::ranks sorts through the virtual compare.
 * Both turn the sorted order into ranks with ranksOfSorted.
 */
#include "outline/NameCollation.h"

#include "outline/CanonicalNames.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace plenwick {

namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isAscii(std::string_view s) noexcept {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
// Only ASCII capitals fold. Other bytes compare by value, and UTF-8's byte order keeps code point
// order.
unsigned folded(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}
int sign(long v) noexcept { return (v > 0) - (v < 0); }

int compareComposed(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0, j = 0;
    // Only the first difference in leading zeros is kept, and it decides only when everything else
    // is equal.
    long zeros = 0; // of the first equal numbers written apart: which has more leading zeros
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t startA = i, startB = j;
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            // Example: "file-2" against "file-10" gives significant lengths 1 and 2, so -1. "007"
            // against "7" is equal in value, and zeros becomes 2 - 0 = 2, so "007" sorts after.
            const std::size_t valueA = i, valueB = j;
            while (i < a.size() && isDigit(a[i])) ++i;
            while (j < b.size() && isDigit(b[j])) ++j;
            // Without leading zeros the longer number is the larger, and equal
            // lengths compare digit by digit.
            if (i - valueA != j - valueB) return i - valueA < j - valueB ? -1 : 1;
            // Equal-length digit strings without leading zeros compare lexicographically in the
            // same order as their values.
            if (const int c = a.substr(valueA, i - valueA).compare(b.substr(valueB, j - valueB))) return sign(c);
            if (!zeros) zeros = static_cast<long>(valueA - startA) - static_cast<long>(valueB - startB);
            continue;
        }
        // A digit against a non-digit also lands here by byte value, so '1' (0x31) sorts before
        // 'a' (0x61).
        const unsigned ca = folded(a[i]), cb = folded(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // Example: "abc" sorts before "abcd".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1; // a prefix first
    return sign(zeros);
}

} // namespace

int compareNamesByNumber(std::string_view a, std::string_view b) {
    int c;
    // ASCII names are already composed, so they are compared without copies.
    if (isAscii(a) && isAscii(b)) {
        c = compareComposed(a, b);
    } else {
        const std::string ca = canonicalName(a), cb = canonicalName(b);
        c = compareComposed(ca, cb);
    }
    // The byte tiebreak keeps apart names that differ only in case or in composition. Example:
    // "File" against "file" ties in compareComposed, then 'F' < 'f' gives -1.
    return c ? c : sign(a.compare(b));
}

std::vector<std::uint32_t> ranksByNumber(std::span<const std::string_view> names,
                                         const std::function<std::string(std::string_view)>& canonical) {
    // ASCII names are their own composition and keep their view; the others hold
    // their composed copy here.
    std::vector<std::string> composedStore;
    std::vector<std::string_view> composed(names.size());
    // UINT32_MAX marks an ASCII name that has no entry in composedStore.
    std::vector<std::uint32_t> owner(names.size(), UINT32_MAX);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isAscii(names[i])) {
            composed[i] = names[i];
            continue;
        }
        owner[i] = static_cast<std::uint32_t>(composedStore.size());
        // The caller's `canonical` is used when given, otherwise canonicalName.
        composedStore.push_back(canonical ? canonical(names[i]) : canonicalName(names[i]));
    }
    // Views into the store only once it no longer grows.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (owner[i] != UINT32_MAX) composed[i] = composedStore[owner[i]];
    // compareNamesByNumber with the compositions found once.
    const auto compare = [&](std::uint32_t a, std::uint32_t b) {
        // The same rule as compareNamesByNumber, but reading the precomputed compositions.
        const int c = compareComposed(composed[a], composed[b]);
        return c ? c : sign(names[a].compare(names[b]));
    };
    std::vector<std::uint32_t> sorted(names.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    return ranksOfSorted(sorted, [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) == 0; });
}

// Sorts indices through the virtual compare, so a subclass overriding only compare still gets
// correct ranks.
std::vector<std::uint32_t> NameCollation::ranks(std::span<const std::string_view> names) const {
    std::vector<std::uint32_t> sorted(names.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(),
              [&](std::uint32_t a, std::uint32_t b) { return compare(names[a], names[b]) < 0; });
    return ranksOfSorted(sorted, [&](std::uint32_t a, std::uint32_t b) { return compare(names[a], names[b]) == 0; });
}

// Example: names ["b","a","b"] sort to indices [1,0,2]. equal(0,2) holds, so the ranks are
// [1,0,1].
std::vector<std::uint32_t> ranksOfSorted(std::span<const std::uint32_t> sorted,
                                         const std::function<bool(std::uint32_t, std::uint32_t)>& equal) {
    std::vector<std::uint32_t> rank(sorted.size());
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Only neighbours are compared, so equal items must be adjacent in `sorted`.
        if (i > 0 && !equal(sorted[i - 1], sorted[i])) ++current;
        rank[sorted[i]] = current;
    }
    return rank;
}

} // namespace plenwick
