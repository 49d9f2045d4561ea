#pragma once
// Relations between standardised paths, and what kind of app a node of the tree is,
// shared by the state's collector, Trash and preview code.

#include "apps/AppInfo.h"
#include "scanner/FileNode.h"

#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace plenwick {

// The components of a standardised path; "/" has none.
std::vector<std::string_view> pathComponents(std::string_view path);

// What kind of app a node of the tree is, told from what the scan listed (see
// appKindOfListed): its name, whether the scan took it for a bundle, and a folder's
// children's names. Whether it reads as an app is found out in the background when it
// matters.
std::optional<AppKind> appKindOfNode(const FileNode& node);
bool isAppNode(const FileNode& node);

} // namespace plenwick
