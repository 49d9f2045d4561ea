/*
 * Reads /proc/self/mountinfo whole, splits it into lines and each line into single-space fields,
 * and turns each well-formed line into a Mount with its escaped fields decoded. A line that is
 * short, lacks the "-" separator or has a malformed number is dropped rather than failing the
 * whole table.
 */
#include "base/MountTable.h"

#include "base/TextLines.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

namespace plenwick {
namespace {

// Fields are separated by exactly one space; a field may be empty (a mount made
// with an empty source shows as "tmpfs  rw"), so runs of spaces are not merged.
std::vector<std::string_view> splitSpaces(std::string_view line) {
    std::vector<std::string_view> fields;
    // An empty line yields no fields, so the size check below skips it.
    if (line.empty()) return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = line.find(' ', start);
        // Consecutive spaces give empty fields: "a  b" splits into "a", "", "b".
        fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) return fields;
        start = space + 1;
    }
}

template <typename T>
bool parseNumber(std::string_view s, T& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The ptr check rejects trailing text such as "12x"; an out-of-range value sets ec and fails
    // too.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

} // namespace

std::string unescapeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs three more characters after the backslash and a first digit of 0 to 3,
        // so its value fits in a byte: "\040" gives 0*64+4*8+0 = 32, a space; anything else is
        // copied as is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

std::vector<Mount> parseMountInfo(std::string_view text) {
    std::vector<Mount> mounts;
    forEachPart(text, '\n', [&](std::string_view line) {
        const auto f = splitSpaces(line);
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        if (f.size() < 10) return;
        std::size_t sep = 6;
        while (sep < f.size() && f[sep] != "-") ++sep;
        // Type and source must follow "-"; the super options may be missing.
        if (sep + 3 > f.size()) return;
        Mount m;
        const auto colon = f[2].find(':');
        unsigned major = 0, minor = 0;
        // The device field must be "major:minor" with both parts numeric.
        if (!parseNumber(f[0], m.mountID) || !parseNumber(f[1], m.parentID) || colon == std::string_view::npos ||
            !parseNumber(f[2].substr(0, colon), major) || !parseNumber(f[2].substr(colon + 1), minor))
            return;
        m.device = makedev(major, minor);
        m.root = unescapeMountField(f[3]);
        m.path = unescapeMountField(f[4]);
        // Options are kept raw, without unescaping.
        m.options = std::string(f[5]);
        m.type = unescapeMountField(f[sep + 1]);
        m.source = unescapeMountField(f[sep + 2]);
        if (sep + 3 < f.size()) m.superOptions = std::string(f[sep + 3]);
        mounts.push_back(std::move(m));
    });
    return mounts;
}

std::optional<std::vector<Mount>> readWholeMountTable() {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is saved across close so the caller still sees the read's error.
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return parseMountInfo(text);
}

std::vector<Mount> readMountTable() {
    std::optional<std::vector<Mount>> table = readWholeMountTable();
    // A table that can't be read gives an empty list here, so callers can't tell it apart from one
    // with no mounts.
    return table ? std::move(*table) : std::vector<Mount>{};
}

} // namespace plenwick
