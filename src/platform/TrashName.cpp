#include "platform/TrashName.h"

#include "base/Utf8.h"

namespace plenwick {
namespace {

// What a shortened name keeps of its base at least, else the extension goes too.
constexpr std::size_t minimumBaseLength = 16;
// The one extension a folder keeps: a bundle-style app's.
constexpr std::string_view bundleAppExtension = "app";

// The first `length` bytes of `text` at most, ending before a character of valid
// UTF-8 text rather than inside it.
std::string_view cutTo(std::string_view text, std::size_t length, bool utf8) {
    if (text.size() <= length) return text;
    std::size_t end = length;
    if (utf8)
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

} // namespace

std::string_view nameExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string trashNameCandidate(std::string_view name, int n, TrashItemKind kind) {
    if (n < 2 && name.size() <= maximumTrashNameLength) return std::string(name);
    const std::string number = n < 2 ? std::string() : ' ' + std::to_string(n);
    std::string_view ext = nameExtension(name);
    if (kind == TrashItemKind::folder && ext != bundleAppExtension) ext = {};
    std::string_view base = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
    std::size_t tail = number.size() + (ext.empty() ? 0 : ext.size() + 1);
    if (tail + minimumBaseLength > maximumTrashNameLength) {
        ext = {};
        base = name;
        tail = number.size();
    }
    std::string candidate(cutTo(base, maximumTrashNameLength - tail, isValidUtf8(name)));
    candidate += number;
    if (!ext.empty()) {
        candidate += '.';
        candidate += ext;
    }
    return candidate;
}

int TrashNameMemory::lastNumber(std::string_view trash, std::string_view name) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& entry : entries_)
        if (entry.key.size() == trash.size() + 1 + name.size() && entry.key.compare(0, trash.size(), trash) == 0 &&
            entry.key.compare(trash.size() + 1, std::string::npos, name) == 0)
            return entry.number;
    return 0;
}

void TrashNameMemory::remember(std::string_view trash, std::string_view name, int number) {
    std::string key(trash);
    key += '\0';
    key += name;
    const std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(entries_, [&key](const Entry& entry) { return entry.key == key; });
    entries_.push_front({std::move(key), number});
    if (entries_.size() > capacity) entries_.pop_back();
}

std::optional<std::string> takeFreeTrashName(std::string_view name, TrashItemKind kind, const TrashNameProbe& probe,
                                             TrashNameMemory* memory, std::string_view trash, int limit) {
    const auto candidate = [name, kind](int n) { return trashNameCandidate(name, n, kind); };
    const auto tryTaking = [&](int n) -> std::optional<std::string> {
        std::string chosen = candidate(n);
        if (!probe.take(chosen)) return std::nullopt;
        if (memory) memory->remember(trash, name, n);
        return chosen;
    };
    if (!probe.isTaken(candidate(1)))
        if (auto taken = tryTaking(1)) return taken;
    // `low` is a number known taken: the free one looked for lies above it.
    int low = 1;
    if (memory)
        if (const int remembered = memory->lastNumber(trash, name); remembered > 1 && remembered < limit &&
                                                                   probe.isTaken(candidate(remembered)))
            low = remembered;
    while (low < limit) {
        // Steps that double until a free number is met...
        int high = low;
        for (int step = 1;; step = step < limit / 2 ? step * 2 : limit) {
            high = low < limit - step ? low + step : limit;
            if (!probe.isTaken(candidate(high))) break;
            low = high;
            if (low == limit) return std::nullopt;
        }
        // ...then halve between the taken one and the free one.
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            (probe.isTaken(candidate(middle)) ? low : high) = middle;
        }
        if (auto taken = tryTaking(high)) return taken;
        low = high; // taken meanwhile: look on above it
    }
    return std::nullopt;
}

} // namespace plenwick
