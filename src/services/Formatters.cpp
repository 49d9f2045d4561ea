/*
 * Builds the display texts for counts, percentages, home-relative paths, durations and shortened
 * alert messages, and derives a medium date pattern from a locale's long one. The locale's digits
 * and symbols come from the caller or from the locale-bound overloads, so the work here is plain
 * string handling. Alert shortening runs in layers: alertText splits and caps the lines, shortLine
 * finds paths with pathsIn and pathEnd and trims the longest first, and truncateMiddle does the
 * cutting on character boundaries. A date pattern is split into field and literal pieces, edited
 * and joined again.
 */
#include "services/Formatters.h"

#include "base/HomeDirectory.h"
#include "base/PathNames.h"
#include "platform/TextClusters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace plenwick {

namespace {

std::string withNoun(std::string number, std::int64_t count, std::string_view one, std::string_view many) {
    number += ' ';
    // Only exactly 1 takes the singular; 0, negatives and every other count take the plural.
    number += count == 1 ? one : many;
    return number;
}

} // namespace

std::string countText(std::int64_t count, std::string_view one, std::string_view many) {
    return withNoun(formatCount(count), count, one, many);
}

std::string decimalCountText(std::int64_t count, std::string_view one, std::string_view many) {
    return withNoun(std::to_string(count), count, one, many);
}

std::string formatPercent(double fraction, std::string_view decimalPoint, std::string_view percentPattern) {
    // NaN and infinities show as zero rather than as "nan" or "inf".
    if (!std::isfinite(fraction)) fraction = 0;
    const double percent = fraction * 100;
    // Kept well inside the range where printf's rounding is meaningful.
    const double shown = std::fmin(std::fmax(percent, -1e15), 1e15);
    char buffer[64];
    // Every fraction below 0.1, negatives included, gets one decimal: 0.05 gives "5.0", 0.26 gives
    // "26", 0.999 gives "100".
    std::snprintf(buffer, sizeof buffer, fraction < 0.1 ? "%.1f" : "%.0f", shown);
    std::string number = buffer;
    // A tiny negative such as -0.0001 prints as "-0.0"; the sign is dropped so it reads as zero.
    if (number == "-0.0") number = "0.0";
    if (number == "-0") number = "0";
    // Only printf's dot is swapped for the locale's decimal point; then the pattern's first "%1"
    // takes the number.
    if (const auto dot = number.find('.'); dot != std::string::npos) number.replace(dot, 1, decimalPoint);
    std::string text(percentPattern);
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, number);
    return text;
}

std::string abbreviatedPath(const std::string& path, const std::string& homeFolder) {
    const std::string_view home = withoutTrailingSlashes(homeFolder);
    // An empty or root home is left alone, since "/" would otherwise turn every absolute path into
    // a "~" one.
    if (home.empty() || home == "/") return path;
    // The home's length after its trailing slashes are stripped is cut off: with home
    // "/home/ann/", "/home/ann/Docs" becomes "~/Docs".
    if (isAtOrInsideFolder(path, home)) return "~" + path.substr(home.size());
    return path;
}

std::string abbreviatedPath(const std::string& path) {
    return abbreviatedPath(path, homeDirectory());
}

std::string truncateMiddle(std::string_view text, int maxLength) {
    if (maxLength < 1) return {};
    // There is one boundary per character plus one for the text's end, so the character count is
    // one less than the boundaries'.
    const std::vector<std::size_t> bounds = characterBoundaries(text);
    const std::size_t count = bounds.size() - 1;
    const auto n = static_cast<std::size_t>(maxLength);
    if (count <= n) return std::string(text);
    // With room for a single character only the ellipsis is left.
    if (n == 1) return "…";
    // The ellipsis takes one place; the head gets two fifths of the rest, rounded down, and the
    // tail the remainder: for 11, head 4 and tail 6.
    const std::size_t head = 2 * (n - 1) / 5;
    const std::size_t tail = n - 1 - head;
    std::string result(text.substr(0, bounds[head]));
    result += "…";
    result += text.substr(bounds[count - tail]);
    return result;
}

namespace {

// Where the path starting at `start` in `line` ends: its closing quote when an
// opening one stands before it, else the next space, else the line's end.
std::size_t pathEnd(std::string_view line, std::size_t start) {
    static constexpr std::pair<std::string_view, std::string_view> quotes[] = {
        {"\u201C", "\u201D"}, {"\u2018", "\u2019"}, {"\"", "\""}, {"'", "'"}, {"(", ")"}};
    // A path counts as quoted only when the opener sits right before its slash; it then runs to
    // the first matching closer, or to the line's end when none follows.
    for (const auto& [open, close] : quotes)
        if (start >= open.size() && line.substr(start - open.size(), open.size()) == open)
            return std::min(line.find(close, start), line.size());
    return std::min(line.find(' ', start), line.size());
}

// The paths of a line, as [start, end) byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> pathsIn(std::string_view line) {
    std::vector<std::pair<std::size_t, std::size_t>> paths;
    for (std::size_t i = line.find('/'); i != std::string_view::npos; i = line.find('/', i)) {
        // A slash inside a word, as in "and/or", starts no path; only one at the line's start or
        // after a space, a quote or an opening parenthesis does.
        const bool startsPath = i == 0 || line[i - 1] == ' ' || line[i - 1] == '"' || line[i - 1] == '\'' ||
                                line[i - 1] == '(' || line.substr(0, i).ends_with("\u201C") ||
                                line.substr(0, i).ends_with("\u2018");
        if (!startsPath) {
            ++i;
            continue;
        }
        const std::size_t end = pathEnd(line, i);
        paths.emplace_back(i, end);
        // Scanning resumes after the path, so the slashes inside it start no further paths; the
        // max keeps the loop moving forward.
        i = std::max(end, i + 1);
    }
    return paths;
}

std::string shortLine(std::string_view line, int maxLength) {
    const auto limit = static_cast<std::size_t>(maxLength);
    std::size_t length = characterCount(line);
    if (length <= limit) return std::string(line);
    // The longest paths first, each down to what the line can spare of it, and to a
    // few characters at least.
    constexpr std::size_t shortestPath = 16;
    auto paths = pathsIn(line);
    // Sorted by byte length, longest first, so the longest paths give up characters before shorter
    // ones are touched.
    std::sort(paths.begin(), paths.end(),
              [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    std::vector<std::pair<std::size_t, std::string>> shortened; // by where they start
    for (const auto& [start, end] : paths) {
        if (length <= limit) break;
        const std::string_view path = line.substr(start, end - start);
        const std::size_t characters = characterCount(path);
        // Paths of at most 16 characters are left whole.
        if (characters <= shortestPath) continue;
        // A path is cut by the line's excess but not below 16 characters: with 150 characters and
        // a limit of 120, a 60-character path shrinks to 30 and the loop stops; a 40-character one
        // goes to 16, saving 24 and leaving 126, so the next path is tried.
        const std::size_t keep = std::max(shortestPath, characters - std::min(characters, length - limit));
        shortened.emplace_back(start, truncateMiddle(path, static_cast<int>(keep)));
        length -= characters - keep;
    }
    // Re-sorted by start so the line can be rebuilt from left to right.
    std::sort(shortened.begin(), shortened.end());
    std::string out;
    std::size_t at = 0;
    for (const auto& [start, text] : shortened) {
        const auto path = std::find_if(paths.begin(), paths.end(), [start](const auto& p) { return p.first == start; });
        out.append(line.substr(at, start - at));
        out += text;
        // Copying resumes at the original path's end, skipping its unshortened text.
        at = path->second;
    }
    out.append(line.substr(at));
    // When the paths could not spare enough, the rebuilt line itself is cut in the middle.
    return length <= limit ? out : truncateMiddle(out, maxLength);
}

} // namespace

std::string alertText(std::string_view message, int maxLineLength, int maxLines) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = message.find('\n', start);
        // Split at every newline: a message ending in "\n" gives a last empty line, and an empty
        // message gives one empty line.
        lines.push_back(message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A cap below 2 is raised to 2, leaving room for at least one line and the count line. With 25
    // lines and a cap of 20, 19 lines stay and the last reads "…and 6 more".
    const auto kept = lines.size() > static_cast<std::size_t>(std::max(maxLines, 2))
                          ? static_cast<std::size_t>(std::max(maxLines, 2)) - 1
                          : lines.size();
    std::string out;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) out += '\n';
        out += shortLine(lines[i], maxLineLength);
    }
    if (kept < lines.size())
        out += "\n\u2026and " + formatCount(static_cast<std::int64_t>(lines.size() - kept)) + " more";
    return out;
}

std::string formatDuration(double seconds) {
    // Not a number reads as nothing elapsed; beyond 64 bits is clamped.
    if (std::isnan(seconds)) seconds = 0;
    // Infinity is clamped just under the int64 maximum and negatives read as zero; fractions are
    // floored, so 125.9 gives "2:05".
    const double whole = std::floor(std::fmin(seconds, 9.2e18));
    const std::int64_t t = whole < 0 ? 0 : static_cast<std::int64_t>(whole);
    char buffer[64];
    // From an hour on, the hours are unbounded and the minutes and seconds padded: 3725 gives
    // "1:02:05".
    if (whole >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02d:%02d", static_cast<long long>(t / 3600),
                      static_cast<int>(t % 3600 / 60), static_cast<int>(t % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(t / 60), static_cast<int>(t % 60));
    return buffer;
}

namespace {

// A piece of a date pattern: a run of one field letter, or the literal text between.
struct PatternPiece {
    std::string text;
    bool field = false;
};

std::vector<PatternPiece> splitPattern(std::string_view pattern) {
    std::vector<PatternPiece> pieces;
    // Consecutive literal text, quoted or not, is gathered into one piece, so fields and literals
    // alternate.
    auto literal = [&]() -> std::string& {
        if (pieces.empty() || pieces.back().field) pieces.push_back({});
        return pieces.back().text;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            // A quoted literal, kept with its quotes ('' is a quote).
            std::size_t end = i + 1;
            while (end < pattern.size()) {
                // Inside quotes, two quotes in a row are an escaped quote and don't close it; an
                // unclosed quote runs to the pattern's end.
                if (pattern[end] == '\'' && end + 1 < pattern.size() && pattern[end + 1] == '\'') {
                    end += 2;
                } else if (pattern[end] == '\'') {
                    break;
                } else {
                    ++end;
                }
            }
            end = std::min(end + 1, pattern.size());
            literal() += pattern.substr(i, end - i);
            i = end;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            std::size_t end = i;
            while (end < pattern.size() && pattern[end] == c) ++end;
            pieces.push_back({std::string(pattern.substr(i, end - i)), true});
            i = end;
        } else {
            literal().push_back(c);
            ++i;
        }
    }
    return pieces;
}

// Literal text that only joins fields: spaces and commas (also the ideographic and
// Arabic commas and the no-break space).
bool isSeparator(const PatternPiece& piece) {
    if (piece.field) return false;
    std::string_view rest = piece.text;
    // The no-break space, ideographic comma, Arabic comma and narrow no-break space, each matched
    // as its whole UTF-8 byte sequence.
    static constexpr std::string_view wide[] = {"\u00A0", "\u3001", "\u060C", "\u202F"};
    while (!rest.empty()) {
        if (rest.front() == ' ' || rest.front() == ',') {
            rest.remove_prefix(1);
            continue;
        }
        bool matched = false;
        for (std::string_view w : wide)
            if (rest.starts_with(w)) {
                rest.remove_prefix(w.size());
                matched = true;
                break;
            }
        // Any other character, such as a letter inside the literal, makes it more than a joiner.
        if (!matched) return false;
    }
    return true;
}

} // namespace

std::string mediumDatePattern(std::string_view longPattern) {
    std::vector<PatternPiece> pieces = splitPattern(longPattern);
    for (std::size_t i = 0; i < pieces.size();) {
        const PatternPiece& piece = pieces[i];
        // In Qt's letters "ddd" and "dddd" are the weekday's name; "d" and "dd" are the day's
        // number and stay.
        if (!(piece.field && piece.text[0] == 'd' && piece.text.size() >= 3)) {
            ++i;
            continue;
        }
        // The weekday goes with the separator after it, or else the one before it.
        if (i + 1 < pieces.size() && isSeparator(pieces[i + 1])) {
            // "dddd, MMMM d, yyyy" loses "dddd" and ", " together here.
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i), pieces.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else if (i > 0 && isSeparator(pieces[i - 1])) {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - 1), pieces.begin() + static_cast<std::ptrdiff_t>(i + 1));
            // Stepping back leaves i on the piece that followed the removed weekday.
            --i;
        } else {
            // A weekday between literals that are not pure separators goes alone, and its
            // neighbours' spaces are left for the trimming below.
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    while (!pieces.empty() && isSeparator(pieces.front())) pieces.erase(pieces.begin());
    while (!pieces.empty() && isSeparator(pieces.back())) pieces.pop_back();
    // A weekday joined by a literal that also holds other text ("일 dddd") leaves
    // that literal's spaces and commas at an end of the pattern.
    auto isJoiner = [](char c) { return c == ' ' || c == ','; };
    if (!pieces.empty() && !pieces.back().field)
        while (!pieces.back().text.empty() && isJoiner(pieces.back().text.back())) pieces.back().text.pop_back();
    if (!pieces.empty() && !pieces.front().field)
        while (!pieces.front().text.empty() && isJoiner(pieces.front().text.front())) pieces.front().text.erase(0, 1);
    std::string out;
    for (PatternPiece& piece : pieces) {
        // Only the full month name is abbreviated; "MMM" and "M" stay as they are.
        if (piece.field && piece.text == "MMMM") piece.text = "MMM";
        out += piece.text;
    }
    return out;
}

} // namespace plenwick
