#pragma once
// Path names as raw bytes: the last component and the parent (trailing slashes
// ignored), whether one path lies inside another, a name's suffix, and the
// normalised form of a path.

#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// The path without trailing slashes ("/" stays "/").
std::string_view withoutTrailingSlashes(std::string_view path) noexcept;
std::string lastPathComponent(std::string_view path);
// "/" for a top-level item, "." for a bare name.
std::string parentPath(std::string_view path);
// Whether `path` lies below `folder`, by their text (trailing slashes ignored): "/a/b"
// lies inside "/a" but "/ab" and "/a" do not; every other absolute path lies inside
// "/"; nothing lies inside "". Links are not followed: give both normalised.
bool isInsideFolder(std::string_view path, std::string_view folder) noexcept;
// The same, or `path` is `folder` itself.
bool isAtOrInsideFolder(std::string_view path, std::string_view folder) noexcept;
// `folder` followed by "/" and `name`; a trailing "/" of the folder is not doubled.
std::string appendingPathComponent(std::string_view folder, std::string_view name);
// Whether the name ends in `suffix` with something before it: "a.desktop" has the
// suffix ".desktop", ".desktop" itself has not.
inline bool hasNameSuffix(std::string_view name, std::string_view suffix) noexcept {
    return name.size() > suffix.size() && name.ends_with(suffix);
}

// Absolute, "." and ".." resolved without following links, no trailing "/" (but
// "/" stays "/"). A relative path is taken from the working folder; none when that
// cannot be found (deleted, or not searchable).
std::optional<std::string> normalizePath(std::string_view path);
// The same, for paths that are absolute already (bundles, the XDG folders): a
// relative one whose working folder is gone comes back unchanged.
std::string normalizedPathOrSelf(std::string_view path);

} // namespace plenwick
