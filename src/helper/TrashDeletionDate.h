#pragma once
// When an item in the user's Trash was deleted, as its .trashinfo records it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenwick {

// The DeletionDate of a .trashinfo text ("YYYY-MM-DDThh:mm:ss", local time) in seconds
// since the epoch; nothing without a valid one.
std::optional<std::int64_t> trashInfoDeletionDate(std::string_view text);

// The deletion date of the item at `itemPath`, directly in a Trash's files/ folder,
// from the info file beside that folder (a small regular file, never through a link).
std::optional<std::int64_t> deletionDateOfTrashedItem(const std::string& itemPath);

} // namespace plenwick
