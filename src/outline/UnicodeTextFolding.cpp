#include "outline/UnicodeTextFolding.h"

#include "base/Utf8.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLENWICK_NIBBLE_SCAN 1
#endif

namespace plenwick {

namespace {

// Code points that compose with the one before them: Hangul jamo, and spacing marks.
bool composesWithNeighbours(char32_t c) {
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF)) return true;
    return QChar::category(c) == QChar::Mark_SpacingCombining;
}

// The texts whose folding may hold one code point: those with a byte that may begin a
// code point whose own folding holds it, or one folded with its neighbours.
class FirstCodePointFilter final : public TextFolding::Filter {
public:
    bool mayContain(std::string_view text) const override {
        const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
        const std::size_t size = text.size();
        std::size_t i = 0;
#if defined(PLENWICK_NIBBLE_SCAN)
        if (byNibbles) {
            bool found = false;
            i = scanByNibbles(begin, size, found);
            if (found) return true;
        }
#endif
#if defined(__SSE2__)
        // Sixteen bytes at a time, looking only at those that may begin such a code
        // point: few byte values, and every one past the plane.
        if (values.size() <= kMostValues) {
            const __m128i high = _mm_set1_epi8(static_cast<char>(0xF8)), past = _mm_set1_epi8(static_cast<char>(0xF0));
            for (; i + 16 <= size; i += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
                __m128i hits = _mm_cmpeq_epi8(_mm_and_si128(bytes, high), past);
                for (const unsigned char value : values)
                    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value))));
                for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
                    if (beginsCandidate(begin, size, i + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
            }
        }
#endif
        for (; i < size; ++i)
            if (starts[begin[i]] && beginsCandidate(begin, size, i)) return true;
        return false;
    }

    // Whether the byte at `i`, one of `starts`, begins a candidate: an ASCII byte or a
    // code point past the plane always, others when they are UTF-8 and a candidate.
    // (A byte that begins no code point stands for U+FFFD, which holds nothing else.)
    bool beginsCandidate(const unsigned char* text, std::size_t size, std::size_t i) const noexcept {
        const unsigned char byte = text[i];
        if (byte < 0x80 || byte >= 0xF0) return true;
        auto continues = [&](std::size_t at) { return at < size && (text[at] & 0xC0) == 0x80; };
        if (byte < 0xE0)
            return continues(i + 1) && isCandidate(static_cast<char32_t>((byte & 0x1F) << 6 | (text[i + 1] & 0x3F)));
        return continues(i + 1) && continues(i + 2) &&
               isCandidate(static_cast<char32_t>((byte & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F)));
    }

    bool isCandidate(char32_t c) const noexcept { return candidates[c >> 6] >> (c & 63) & 1; }

#if defined(PLENWICK_NIBBLE_SCAN)
    // Thirty-two bytes at a time where the processor has AVX2: a byte is one of
    // `starts` when the bits its low and its high four bits look up in two tables
    // share one (a bit for each value the high four bits take among `starts`). Gives
    // where it stopped, past the last whole block, and whether a candidate was found.
    __attribute__((target("avx2"))) std::size_t scanByNibbles(const unsigned char* text, std::size_t size,
                                                             bool& found) const noexcept {
        const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lowTable.data())));
        const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(highTable.data())));
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i zero = _mm256_setzero_si256();
        std::size_t i = 0;
        for (; i + 32 <= size; i += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
            const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble));
            const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
            const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(lows, highs), zero);
            for (auto mask = ~static_cast<unsigned>(_mm256_movemask_epi8(none)); mask != 0; mask &= mask - 1)
                if (beginsCandidate(text, size, i + static_cast<std::size_t>(__builtin_ctz(mask)))) {
                    found = true;
                    return i;
                }
        }
        return i;
    }

    // Fills the tables from `starts`; without AVX2, or with more than eight values of
    // the high four bits, the tables stay unused.
    void prepareNibbles() {
        if (!__builtin_cpu_supports("avx2")) return;
        std::array<int, 16> bitOfHigh;
        bitOfHigh.fill(-1);
        int bits = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            if (!starts[byte]) continue;
            int& bit = bitOfHigh[byte >> 4];
            if (bit < 0) {
                if (bits == 8) return;
                bit = bits++;
            }
            lowTable[byte & 0x0F] |= static_cast<std::uint8_t>(1u << bit);
            highTable[byte >> 4] |= static_cast<std::uint8_t>(1u << bit);
        }
        byNibbles = true;
    }
    std::array<std::uint8_t, 16> lowTable{}, highTable{};
    bool byNibbles = false;
#endif

    // The byte values below 0xF0 of `starts`, compared sixteen bytes at a time when few.
    static constexpr std::size_t kMostValues = 12;
    std::vector<unsigned char> values;
    std::array<bool, 256> starts{};                // bytes that may begin such a code point
    std::array<std::uint64_t, 1024> candidates{};  // those code points of the plane, one bit each
};

} // namespace

UnicodeTextFolding::UnicodeTextFolding() = default;

UnicodeTextFolding::~UnicodeTextFolding() {
    for (auto& slot : blocks_) delete slot.load(std::memory_order_relaxed);
}

std::string UnicodeTextFolding::foldWhole(std::string_view text) {
    const QString decomposed =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) continue;
        kept.append(c);
    }
    return kept.toCaseFolded().normalized(QString::NormalizationForm_C).toStdString();
}

const UnicodeTextFolding::Block& UnicodeTextFolding::fill(std::uint32_t index) const {
    const std::lock_guard lock(filling_);
    if (const Block* ready = blocks_[index].load(std::memory_order_relaxed)) return *ready;
    auto made = std::make_unique<Block>();
    for (std::uint32_t i = 0; i < 256; ++i) {
        const char32_t c = index * 256 + i;
        Folded& entry = (*made)[i];
        if ((c >= 0xD800 && c <= 0xDFFF) || composesWithNeighbours(c)) {
            entry.whole = true;
            continue;
        }
        const char16_t unit = static_cast<char16_t>(c);
        const std::string one = QString(QChar(unit)).toStdString();
        const std::string folded = foldWhole(one);
        bool whole = folded.size() > sizeof entry.bytes;
        for (std::size_t at = 0; !whole && at < folded.size();) {
            const Utf8CodePoint cp = decodeUtf8At(folded, at);
            whole = cp.length == 0 || cp.value > 0xFFFF || composesWithNeighbours(cp.value);
            at += cp.length ? cp.length : 1;
        }
        entry.whole = whole;
        if (whole) continue;
        entry.length = static_cast<std::uint8_t>(folded.size());
        std::memcpy(entry.bytes, folded.data(), folded.size());
    }
    const Block* published = made.release();
    blocks_[index].store(published, std::memory_order_release);
    return *published;
}

const UnicodeTextFolding::Holders& UnicodeTextFolding::holders() const {
    std::call_once(indexing_, [this] {
        // Each code point of a folding is a whole code point of the plane (foldings
        // holding others are folded with the whole text); counted, then listed.
        const auto eachHeld = [this](auto&& visit) {
            for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                const Folded& entry = block(static_cast<std::uint32_t>(c >> 8))[c & 0xFF];
                if (entry.whole) {
                    holders_.whole.push_back(static_cast<char16_t>(c));
                    continue;
                }
                const std::string_view bytes(entry.bytes, entry.length);
                char32_t last = 0x110000;
                for (std::size_t at = 0; at < bytes.size();) {
                    const Utf8CodePoint cp = decodeUtf8At(bytes, at);
                    at += cp.length ? cp.length : 1;
                    if (cp.length == 0 || cp.value == last) continue; // once per holder
                    last = cp.value;
                    visit(cp.value, c);
                }
            }
        };
        std::vector<std::uint32_t> counts(0x10001, 0);
        eachHeld([&counts](char32_t held, char32_t) { ++counts[held]; });
        holders_.start.assign(0x10002, 0);
        for (std::size_t d = 0; d <= 0x10000; ++d) holders_.start[d + 1] = holders_.start[d] + counts[d];
        holders_.of.resize(holders_.start.back());
        holders_.whole.clear();
        std::vector<std::uint32_t> next(holders_.start.begin(), holders_.start.end() - 1);
        eachHeld([&](char32_t held, char32_t c) { holders_.of[next[held]++] = static_cast<char16_t>(c); });
    });
    return holders_;
}

std::shared_ptr<const TextFolding::Filter> UnicodeTextFolding::filterFor(std::string_view folded) const {
    // Any code point of the folded query serves: the folding of a name holding the
    // query holds each of its code points inside the folding of one of the name's own.
    // The filters of the first few are made in one pass over the table, and the one
    // whose bytes are likely rarest in names is kept. Bytes that are not UTF-8 fold to
    // U+FFFD, which only that query can hold, and code points past the plane are never
    // looked for.
    constexpr std::size_t kMostTried = 8;
    std::vector<std::string_view> wanted;
    for (std::size_t at = 0; at < folded.size() && wanted.size() < kMostTried;) {
        const Utf8CodePoint cp = decodeUtf8At(folded, at);
        const std::size_t length = cp.length ? cp.length : 1;
        const std::string_view bytes = folded.substr(at, length);
        at += length;
        if (cp.length == 0 || cp.value > 0xFFFF || cp.value == 0xFFFD) continue;
        if (std::find(wanted.begin(), wanted.end(), bytes) == wanted.end()) wanted.push_back(bytes);
    }
    if (wanted.empty()) return nullptr;

    const Holders& index = holders();
    std::vector<std::shared_ptr<FirstCodePointFilter>> filters;
    for (const std::string_view one : wanted) {
        auto filter = std::make_shared<FirstCodePointFilter>();
        const auto add = [&filter](char32_t c) {
            filter->candidates[c >> 6] |= std::uint64_t{1} << (c & 63);
            filter->starts[c < 0x800 ? 0xC0 | (c >> 6) : 0xE0 | (c >> 12)] = true;
        };
        const char32_t value = decodeUtf8At(one, 0).value;
        if (value < 0x80) {
            const auto c = static_cast<unsigned char>(value);
            filter->starts[c] = true;
            if (c >= 'a' && c <= 'z') filter->starts[c - ('a' - 'A')] = true;
        }
        for (unsigned byte = 0xF0; byte <= 0xF4; ++byte) filter->starts[byte] = true;
        for (std::uint32_t i = index.start[value]; i < index.start[value + 1]; ++i) add(index.of[i]);
        for (const char16_t c : index.whole) add(c);
        filters.push_back(std::move(filter));
    }
    // The likely cost of a filter: ASCII bytes and the lead byte of Latin-1's letters
    // are the most common in names, other two-byte leads less, three-byte ones least.
    const auto cost = [](const FirstCodePointFilter& filter) {
        int sum = 0;
        for (unsigned byte = 0; byte < 0xF0; ++byte)
            if (filter.starts[byte]) sum += byte < 0x80 || byte == 0xC3 ? 4 : byte < 0xE0 ? 2 : 1;
        return sum;
    };
    std::shared_ptr<FirstCodePointFilter> filter = filters.front();
    for (const auto& other : filters)
        if (cost(*other) < cost(*filter)) filter = other;
    for (unsigned byte = 0; byte < 0xF0; ++byte)
        if (filter->starts[byte]) filter->values.push_back(static_cast<unsigned char>(byte));
#if defined(PLENWICK_NIBBLE_SCAN)
    filter->prepareNibbles();
#endif
    return filter;
}

std::string UnicodeTextFolding::fold(std::string_view text) const {
    std::string buffer;
    return std::string(foldInto(text, buffer));
}

std::string_view UnicodeTextFolding::foldInto(std::string_view text, std::string& buffer) const {
    // Room for the longest folding of every code point (an entry's bytes, copied whole),
    // kept from one text to the next.
    const std::size_t room = text.size() * sizeof(Folded::bytes) + sizeof(Folded::bytes);
    if (buffer.size() < room) buffer.resize(room);
    char* out = buffer.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    auto continues = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char byte = *p;
        if (byte < 0x80) {
            *out++ = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte | 0x20 : byte);
            ++p;
            continue;
        }
        char32_t c;
        if (byte >= 0xC2 && byte < 0xE0 && end - p >= 2 && continues(p[1])) {
            c = static_cast<char32_t>((byte & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (byte >= 0xE0 && byte < 0xF0 && end - p >= 3 && continues(p[1]) && continues(p[2])) {
            c = static_cast<char32_t>((byte & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return buffer = foldWhole(text);
        } else {
            // Beyond the Basic Multilingual Plane, or not UTF-8.
            return buffer = foldWhole(text);
        }
        const Folded& entry = block(static_cast<std::uint32_t>(c >> 8))[c & 0xFF];
        if (entry.whole) return buffer = foldWhole(text);
        std::memcpy(out, entry.bytes, sizeof entry.bytes);
        out += entry.length;
    }
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

} // namespace plenwick
