#pragma once
// Where a trashed item came from and when it went, as its .trashinfo records it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// For an item directly in the files/ folder of a Trash of the current user's (see
// usersTrashHolding), the original path its info file names (the Path key,
// percent-decoded; a path relative to a mount's top folder made absolute). Nothing
// when the item lies anywhere else or its info is missing or unreadable, and for a
// mount's Trash when the path does not lie on that mount (below its top, on its
// device): such a record is not trusted.
std::optional<std::string> originalPathOfTrashedItem(const std::string& itemPath);

// The Path value of a .trashinfo text, percent-decoded; nothing without a valid one.
std::optional<std::string> trashInfoPath(std::string_view text);

// The DeletionDate of a .trashinfo text ("YYYY-MM-DDThh:mm:ss", local time) in seconds
// since the epoch; nothing without a valid one.
std::optional<std::int64_t> trashInfoDeletionDate(std::string_view text);

// When the item at `itemPath` was deleted, as its record says: for an item as
// originalPathOfTrashedItem takes it, nothing otherwise.
std::optional<std::int64_t> deletionDateOfTrashedItem(const std::string& itemPath);

} // namespace plenwick
