/*
 * Parses a systemd service unit's text into a UnitFile and fills the specifiers of a unit's
 * description into a title. parseUnitFile first joins continued lines and drops comments through
 * logicalLines, then walks the sections keeping only a few keys of [Unit], [Install] and
 * [Service]. The program comes from the first ExecStart kept, through execStartProgram and then
 * withSpecifiers. The name helpers split unit names at "@" and the ".service" suffix, as unitTitle
 * does for its %p and %i parts.
 */
#include "services/UnitFile.h"

#include "base/TextLines.h"

#include <vector>

namespace plenwick {
namespace {

// Carriage return counts as a blank, so lines ending in CRLF trim the same as LF ones.
constexpr std::string_view blanks = " \t\r";
constexpr std::string_view serviceSuffix = ".service";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The logical lines: a line ending in a backslash goes on in the next one.
std::vector<std::string> logicalLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool continuing = false;
    forEachPart(text, '\n', [&](std::string_view line) {
        const std::string_view content = trimmed(line);
        // Comments are skipped, inside a continued value too.
        if (!content.empty() && (content.front() == '#' || content.front() == ';')) return;
        // Example: "ExecStart=/bin/a \" followed by "  --flag" gives "ExecStart=/bin/a --flag":
        // the backslash becomes one space and the next line is trimmed. A blank line ends a
        // continuation, since it pushes what was gathered.
        if (!content.empty() && content.back() == '\\') {
            current.append(content.substr(0, content.size() - 1));
            current += ' ';
            continuing = true;
            return;
        }
        current.append(content);
        lines.push_back(std::move(current));
        current.clear();
        continuing = false;
    });
    // A text ending on a continued line still yields what was gathered.
    if (continuing) lines.push_back(std::move(current));
    return lines;
}

// A longer path names no file the kernel would open.
constexpr std::size_t maxProgramPath = 4096;

// None when the expansion grows past any path: "%h" repeated costs that much.
std::optional<std::string> withSpecifiers(std::string_view program, const std::optional<std::string>& home) {
    std::string expanded;
    for (std::size_t i = 0; i < program.size(); ++i) {
        // Checked before each character, so a long run of "%h" stops early; the check after the
        // loop covers the last append. Example: home "/home/a" turns "%h/bin/x" into
        // "/home/a/bin/x", and "50%%" becomes "50%"; "%x", "%h" with no home, and a trailing "%"
        // stay as written.
        if (expanded.size() > maxProgramPath) return std::nullopt;
        if (program[i] == '%' && i + 1 < program.size()) {
            if (program[i + 1] == '%') {
                expanded += '%';
                ++i;
                continue;
            }
            if (program[i + 1] == 'h' && home) {
                expanded += *home;
                ++i;
                continue;
            }
        }
        expanded += program[i];
    }
    if (expanded.size() > maxProgramPath) return std::nullopt;
    return expanded;
}

// A unit name's part as systemd escapes it, unescaped: "-" stands for "/" and
// "\xNN" for the byte NN.
std::string unescapedUnitPart(std::string_view part) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // Example: "a-b" gives "a/b"; a backslash not followed by "x" and two hex digits is copied
        // as it stands.
        if (part[i] == '-') {
            out += '/';
        } else if (part[i] == '\\' && i + 3 < part.size() && part[i + 1] == 'x' && hex(part[i + 2]) >= 0 &&
                   hex(part[i + 3]) >= 0) {
            out += static_cast<char>(hex(part[i + 2]) * 16 + hex(part[i + 3]));
            i += 3;
        } else {
            out += part[i];
        }
    }
    return out;
}

} // namespace

std::optional<std::string> unitTitle(std::string_view description, std::string_view unit,
                                     const std::optional<std::string>& home) {
    description = trimmed(description);
    if (description.empty()) return std::nullopt;
    const std::string_view named =
        unit.ends_with(serviceSuffix) ? unit.substr(0, unit.size() - serviceSuffix.size()) : unit;
    const auto at = named.find('@');
    const std::string_view prefix = named.substr(0, at);
    const std::string_view instance = at == std::string_view::npos ? std::string_view() : named.substr(at + 1);
    std::string title;
    for (std::size_t i = 0; i < description.size(); ++i) {
        // Checked before each character so specifiers cannot keep growing the title; the check
        // after the loop covers the last one.
        if (title.size() > maxUnitDescriptionLength) return std::nullopt;
        if (description[i] != '%') {
            title += description[i];
            continue;
        }
        // A "%" ending the description names no specifier and gives none.
        if (++i == description.size()) return std::nullopt;
        switch (description[i]) {
        case '%': title += '%'; break;
        case 'n': title += unit; break;
        case 'N': title += named; break;
        case 'p': title += prefix; break;
        case 'P': title += unescapedUnitPart(prefix); break;
        case 'i': title += instance; break;
        case 'I': title += unescapedUnitPart(instance); break;
        case 'h':
            if (!home) return std::nullopt;
            title += *home;
            break;
        default: return std::nullopt; // filled from the running system: not known here
        }
    }
    if (title.size() > maxUnitDescriptionLength) return std::nullopt;
    return title;
}

std::optional<std::string> execStartProgram(std::string_view value) {
    value = trimmed(value);
    std::size_t at = 0;
    while (at < value.size() && std::string_view("@-:+!|").find(value[at]) != std::string_view::npos) ++at;
    value = value.substr(at);
    if (value.empty()) return std::nullopt;
    std::string word;
    if (value.front() == '"' || value.front() == '\'') {
        const char quote = value.front();
        // Inside quotes a backslash takes the next character as it is, and an unclosed quote runs
        // to the value's end. Example: "\"/opt/my app/run\" -v" gives "/opt/my app/run".
        for (std::size_t i = 1; i < value.size() && value[i] != quote; ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            word += value[i];
        }
    } else {
        const std::size_t end = value.find_first_of(blanks);
        word = std::string(value.substr(0, end));
    }
    if (word.empty()) return std::nullopt;
    return word;
}

UnitFile parseUnitFile(std::string_view text, const std::optional<std::string>& home) {
    UnitFile unit;
    std::string section;
    std::vector<std::string> execStart;
    for (const std::string& line : logicalLines(text)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // "[Service]" gives "Service"; a header without "]" gives an empty section, whose keys
            // match none below and are ignored.
            section = close == std::string::npos ? std::string() : line.substr(1, close - 1);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string_view key = trimmed(std::string_view(line).substr(0, equals));
        const std::string_view value = trimmed(std::string_view(line).substr(equals + 1));
        if (section == "Unit") {
            // An empty assignment clears it, as systemd reads it.
            if (key == "Description")
                unit.description = value.empty() ? std::nullopt : std::optional<std::string>(value);
        } else if (section == "Install") {
            // One non-empty value among these keys makes the unit installable, and later empty
            // ones do not undo it.
            if (key == "WantedBy" || key == "RequiredBy" || key == "UpheldBy" || key == "Alias")
                unit.installable = unit.installable || !value.empty();
            else if (key == "DefaultInstance")
                unit.defaultInstance = value.empty() ? std::nullopt : std::optional<std::string>(value);
        } else if (section == "Service") {
            // An empty assignment resets the list, as systemd reads it.
            if (key == "ExecStart") {
                if (value.empty()) execStart.clear();
                else execStart.emplace_back(value);
            } else if (key == "Restart") {
                // Each Restart= replaces the one before, so the last decides.
                unit.keepsAlive = value == "always" || value == "on-failure";
            }
        }
    }
    // Only the first ExecStart left after any reset gives the program; one whose value names no
    // program leaves program empty.
    if (!execStart.empty())
        if (const auto program = execStartProgram(execStart.front())) unit.program = withSpecifiers(*program, home);
    return unit;
}

bool isTemplateName(std::string_view unit) {
    // The name must end in "@.service" with at least one character before it, so "@.service" alone
    // is no template.
    return unit.size() > serviceSuffix.size() + 1 &&
           unit.substr(unit.size() - serviceSuffix.size() - 1) == std::string("@").append(serviceSuffix);
}

bool isInstanceName(std::string_view unit) {
    const auto at = unit.find('@');
    return at != std::string_view::npos && at > 0 && !isTemplateName(unit) && unit.size() > serviceSuffix.size() &&
           unit.substr(unit.size() - serviceSuffix.size()) == serviceSuffix && at + serviceSuffix.size() < unit.size();
}

std::string templateOf(std::string_view instance) {
    return std::string(instance.substr(0, instance.find('@') + 1)).append(serviceSuffix);
}

std::string instanceOf(std::string_view templateName, std::string_view instance) {
    // Drops the template's ".service" and puts the instance before it again, so the template must
    // end in that suffix.
    return std::string(templateName.substr(0, templateName.size() - serviceSuffix.size()))
        .append(instance)
        .append(serviceSuffix);
}

} // namespace plenwick
