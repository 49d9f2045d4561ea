#pragma once
// Text read from files and tools taken apart: its lines, the parts of a list such as
// $PATH, and blanks at the ends of a value. Bytes throughout: nothing is decoded.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace plenwick {

// Calls `each` with every part of `text` between `separator`s, the separators left
// out: "a::b:" gives "a", "", "b" and "". An `each` that returns a bool stops the walk
// by returning false.
template <class Each>
void forEachPart(std::string_view text, char separator, Each&& each) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        const std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if constexpr (std::is_same_v<std::invoke_result_t<Each&, std::string_view>, bool>) {
            if (!each(part)) return;
        } else {
            each(part);
        }
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// Calls `each` with every line of `text` with its "\n" kept, so that the text can be
// copied line by line; a last line without a break comes as it is, and nothing comes
// after a final break.
template <class Each>
void forEachLine(std::string_view text, Each&& each) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        each(text.substr(start, next - start));
        start = next;
    }
}

// A line without its break: the "\n" and a "\r" before it.
inline std::string_view lineContent(std::string_view line) noexcept {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// `text` without the blanks and tabs at its ends.
inline std::string_view trimmedBlanks(std::string_view text) noexcept {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace plenwick
