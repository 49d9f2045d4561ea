#pragma once
// The folder of a menu entry's program, when it is part of that app: it holds the
// program and that app alone. Not a folder that is never an app (NotAppFolders: the
// home, the user's and XDG folders, the places users keep apps, …); no app of its own
// at its top (FolderListing.h), no desktop entry, and no program but this one (an
// executable file other than it and the shared libraries beside it). And it is the
// app's by where or how it lies: directly in a place users keep apps, or named after
// the app. A folder of the user's own that happens to hold one script is none.
// Otherwise only the program file is the app's, and not for certain.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace plenwick {

// The folder holding the program at `program` (absolute, a regular file reached
// without a final link) when it holds that app alone; nothing otherwise. `appNames`
// are the app's match names (AppInfo::nameCandidates), compared ignoring ASCII case
// with the folder's name, which holds one of them.
std::optional<std::string> programFolderOfOneApp(const std::string& program, const std::set<std::string>& appNames);

// Whether a file name is a shared library's ("libfoo.so", "libfoo.so.1.2").
bool isSharedLibraryName(std::string_view name) noexcept;

} // namespace plenwick
