/*
 * Counts an identifier's dot-separated parts and applies the naming rule of Identifiers.h;
 * identifierNames uses identifierParts to reject IDs with an empty part before comparing prefixes.
 */
#include "uninstaller/Identifiers.h"

namespace plenwick {

std::optional<std::size_t> identifierParts(std::string_view id) {
    std::size_t parts = 0, start = 0;
    // The "<=" makes a trailing dot count as an empty last part: for "com.", start reaches 4, find
    // gives npos, end is 4 and equals start, so none; for "", end equals start at once.
    while (start <= id.size()) {
        std::size_t end = id.find('.', start);
        if (end == std::string_view::npos) end = id.size();
        if (end == start) return std::nullopt;
        ++parts;
        start = end + 1;
    }
    return parts;
}

bool isReverseDNS(std::string_view id) {
    const auto parts = identifierParts(id);
    return parts && *parts >= 3;
}

bool identifierNames(std::string_view id, std::string_view name) {
    if (!identifierParts(id) || !name.starts_with(id)) return false;
    if (name.size() == id.size()) return true;
    if (name[id.size()] != '.') return false;
    // A shorter ID: itself and one extension only.
    return isReverseDNS(id) || name.find('.', id.size() + 1) == std::string_view::npos;
}

} // namespace plenwick
