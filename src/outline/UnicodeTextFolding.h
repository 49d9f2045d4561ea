#pragma once
// Case and diacritic folding of names for the outline's search: canonical
// decomposition, combining marks dropped, then Unicode case folding. Any thread.
//
// Names are folded a code point at a time from a table of each code point's folding,
// filled a block of 256 code points at a time on first use; a name holding a code
// point whose folding can depend on its neighbours (spacing marks and Hangul jamo,
// which compose with what precedes them), one past the Basic Multilingual Plane, or
// bytes that are not UTF-8 is folded as a whole. A query's filter passes over most
// names without folding them: only names holding a code point whose folding holds
// one chosen code point of the folded query (of its first few, the one whose bytes
// are likely rarest) are folded.

#include "outline/OutlineNameMatcher.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plenwick {

class UnicodeTextFolding final : public TextFolding {
public:
    UnicodeTextFolding();
    ~UnicodeTextFolding() override;

    std::string fold(std::string_view text) const override;
    std::string_view foldInto(std::string_view text, std::string& buffer) const override;
    // Rules out texts holding no code point whose folding holds a chosen code point
    // of `folded`; made from the whole table, filled and indexed by what each folding
    // holds on the first call.
    std::shared_ptr<const Filter> filterFor(std::string_view folded) const override;

    // The folding of `text` as a whole, which the table reproduces a code point at a time.
    static std::string foldWhole(std::string_view text);

private:
    struct Folded {
        std::uint8_t length = 0; // bytes of UTF-8 in `bytes`
        bool whole = false;      // the text holding it is folded as a whole
        char bytes[14] = {};
    };
    using Block = std::array<Folded, 256>;
    const Block& block(std::uint32_t index) const {
        const Block* ready = blocks_[index].load(std::memory_order_acquire);
        return ready ? *ready : fill(index);
    }
    const Block& fill(std::uint32_t index) const;

    // For each code point of the plane, those whose folding holds it; and those folded
    // with the whole text, which may hold anything.
    struct Holders {
        std::vector<std::uint32_t> start; // of each code point's run in `of`, and the end
        std::vector<char16_t> of;
        std::vector<char16_t> whole;
    };
    const Holders& holders() const;

    mutable std::array<std::atomic<const Block*>, 256> blocks_{};
    mutable std::mutex filling_;
    mutable std::once_flag indexing_;
    mutable Holders holders_;
};

} // namespace plenwick
