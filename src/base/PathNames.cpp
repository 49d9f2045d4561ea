/*
 * Splits, joins, compares and normalises paths by their text alone, touching the file system only
 * to find the working folder for relative input. Most functions first drop trailing slashes
 * through withoutTrailingSlashes, so "/a/" and "/a" behave alike; isAtOrInsideFolder adds the
 * equal case to isInsideFolder, and normalizedPathOrSelf falls back to its input when
 * normalizePath gives nothing.
 */
#include "base/PathNames.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plenwick {
std::string_view withoutTrailingSlashes(std::string_view path) noexcept {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

bool isInsideFolder(std::string_view path, std::string_view folder) noexcept {
    path = withoutTrailingSlashes(path);
    folder = withoutTrailingSlashes(folder);
    if (folder.empty()) return false;
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    // For folder "/a": "/a/b" passes (length 4 > 3, prefix matches, byte 2 is '/'), "/ab" fails
    // the '/' test, and "/a" fails the length test.
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

bool isAtOrInsideFolder(std::string_view path, std::string_view folder) noexcept {
    return (!folder.empty() && withoutTrailingSlashes(path) == withoutTrailingSlashes(folder)) ||
           isInsideFolder(path, folder);
}

std::string lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    // The size-1 test keeps "/" whole instead of the empty name after its slash.
    return std::string(slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

std::string parentPath(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::optional<std::string> normalizePath(std::string_view path) {
    std::string input;
    if (path.empty() || path.front() != '/') {
        // Relative to the working folder, as a file URL would be.
        std::vector<char> buffer(4096);
        // ERANGE means the buffer was too short, so it doubles and retries; any other failure
        // gives nothing.
        while (!::getcwd(buffer.data(), buffer.size())) {
            if (errno != ERANGE) return std::nullopt;
            buffer.resize(buffer.size() * 2);
        }
        input = buffer.data();
        input.push_back('/');
    }
    input.append(path);

    // "." and ".." are resolved by the text alone; links are not followed.
    std::vector<std::string_view> parts;
    std::string_view rest = input;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." above the root is dropped, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // Nothing left, as for "/./": the root.
    if (parts.empty()) return "/";
    std::string out;
    for (std::string_view part : parts) {
        out.push_back('/');
        out.append(part);
    }
    return out;
}

std::string appendingPathComponent(std::string_view folder, std::string_view name) {
    std::string path(withoutTrailingSlashes(folder));
    if (path != "/") path.push_back('/');
    path.append(name);
    return path;
}

std::string normalizedPathOrSelf(std::string_view path) {
    std::optional<std::string> normalized = normalizePath(path);
    return normalized ? std::move(*normalized) : std::string(path);
}

} // namespace plenwick
