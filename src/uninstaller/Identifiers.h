#pragma once
// What a desktop file ID names among file names. A reverse-DNS ID (three
// dot-separated parts or more, "org.example.Foo") names one program's things: itself
// and what begins with it and a "." ("org.example.Foo.conf"). Any other ID ("foo",
// "foo.bar": many IDs are one word) names only itself and itself with one extension
// ("foo", "foo.desktop"). An ID with an empty part ("com.", "a..b", "") names
// nothing. Letter case is the caller's: both sides are compared as given.

#include <cstddef>
#include <optional>
#include <string_view>

namespace plenwick {

// The dot-separated parts of an identifier; none when one is empty.
std::optional<std::size_t> identifierParts(std::string_view id);

// Whether the identifier is a reverse-DNS one.
bool isReverseDNS(std::string_view id);

// Whether the identifier names the file name, by the rule above.
bool identifierNames(std::string_view id, std::string_view name);

} // namespace plenwick
