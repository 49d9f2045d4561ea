#pragma once
// The Trash's own folders: the home Trash, and the .Trash and .Trash-<uid> folders at
// the top of a mount, with everything inside them. None of them is ever moved to
// the Trash: its info folder would take every restore record with it, and an item
// already in the Trash would lose its own.

#include "base/Descriptor.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace plenwick {

// The error for such an item: "It is part of the Trash."
std::error_code partOfTrashError();

// Whether the item at `path` (absolute, its folders without links) is part of a
// Trash: found on the disk name by name without following a link, the home Trash
// `homeTrash` recognised as the same folder whatever path leads to it (empty: none).
bool isPartOfTrash(std::string_view path, const std::string& homeTrash);

// The same for the item at any absolute `path`, links in its folders followed (a
// final link is the item itself), the home Trash the user's ($XDG_DATA_HOME/Trash):
// the one answer of both moves, the collector and the menus. A few system calls for
// each name of the path.
bool isPartOfUsersTrash(const std::string& path);

// A Trash of the current user's: the folder, open, and for a mount's Trash the
// mount's top, where the relative paths of its records start (empty for the home
// Trash).
struct UsersTrash {
    Descriptor folder;
    std::string top;
};

// The Trash whose files/ folder directly holds the item at `itemPath` (absolute),
// when it is one of the current user's: the home Trash ($XDG_DATA_HOME/Trash)
// whatever path leads to it, or $topdir/.Trash-$uid or $topdir/.Trash/$uid (in a
// sticky .Trash of root's or the top's owner) at the top of a mount, that folder and
// its files/ and info/ owned by the user and writable by no one else. Its names are
// checked on the disk without following a link. Nothing for a files/ folder anywhere
// else: an unpacked archive's files/ and info/ are no Trash, and their records say
// nothing.
std::optional<UsersTrash> usersTrashHolding(const std::string& itemPath);

// Whether the item at `itemPath` lies directly in the files/ folder of the home Trash.
bool isInHomeTrash(const std::string& itemPath);

// Whether a name is one the Trash gives its folders at a mount's top (".Trash",
// ".Trash-UID").
bool isMountTrashName(std::string_view name);

} // namespace plenwick
