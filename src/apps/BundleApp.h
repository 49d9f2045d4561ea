#pragma once
// Reading a bundle-style folder ("Foo.app/Contents/Info.plist"): its identity from
// its Info.plist, its related identifiers from the bundles nested in it.

#include "apps/AppInfo.h"
#include "apps/PropertyList.h"

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace plenwick {

// What reading the nested bundles of one app may cost at most: the entries of the
// seven places looked at, and the bytes of their Info.plist files read (each file, by
// device and inode, once). Real apps stay far below; a bundle built to cost more is
// read only so far.
inline constexpr std::size_t maxNestedBundleEntries = 512;
inline constexpr std::size_t maxNestedBundleInfoBytes = 4 * 1024 * 1024;

// The app the folder is; nothing when its Info.plist has no identifier, or when
// stopped.
std::optional<AppInfo> readBundleApp(const std::string& bundleURL, std::stop_token stop = {});

// Identifiers of the bundles nested in the app, without its own and shared
// frameworks'. Nothing below the bundle is reached through a link.
std::vector<std::string> nestedBundleIDs(const std::string& bundleURL, const std::string& ownID,
                                         std::stop_token stop = {});

// The bundle's "Contents/Info.plist" as a dictionary, or nothing.
std::optional<PlistDictionary> readInfoPlist(const std::string& bundleURL);

} // namespace plenwick
