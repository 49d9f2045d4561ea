/*
 * Holds the table describing the outline's five columns and the arithmetic for how far each name
 * is indented. The table is a function-local static, built on the first call and shared
 * afterwards. outlineColumn and outlineColumnAt depend on its rows being in the order of
 * OutlineColumn's values, so the row at a logical index describes that column. Indentation narrows
 * once the deepest row would push names into the room outlineNameRoom keeps for them.
 */
#include "outline/OutlineColumns.h"

#include <algorithm>

namespace plenwick {

const std::array<OutlineColumnInfo, kOutlineColumnCount>& outlineColumns() {
    // Rows must stay in enum order (name, size, share, items, modified), since outlineColumn
    // indexes this array by logical index.
    static const std::array<OutlineColumnInfo, kOutlineColumnCount> columns{{
        {OutlineColumn::name, "name", QStringLiteral("Name"), 150, 90, "name", true, false, {}, false, {}},
        {OutlineColumn::size, "size", QStringLiteral("Size"), 68, 50, "size", false, true, {}, false,
         QStringLiteral("Size")},
        {OutlineColumn::share, "share", QStringLiteral("%"), 64, 50, "share", false, false,
         QStringLiteral("Share of the enclosing folder (of the listed folder in flat lists)"), false,
         QStringLiteral("% of Folder")},
        {OutlineColumn::items, "items", QStringLiteral("Items"), 64, 36, "items", false, true,
         QStringLiteral("Number of files inside"), true, QStringLiteral("Items")},
        {OutlineColumn::modified, "modified", QStringLiteral("Modified"), 86, 60, "modified", false, true, {}, true,
         QStringLiteral("Modified")},
    }};
    return columns;
}

const OutlineColumnInfo& outlineColumn(OutlineColumn column) { return outlineColumns()[logicalIndex(column)]; }

std::optional<OutlineColumn> outlineColumnAt(int logicalIndex) noexcept {
    if (logicalIndex < 0 || logicalIndex >= kOutlineColumnCount) return std::nullopt;
    // Indexes out of range give no column; those in range map straight to the enum, whose values
    // run from 0 to 4.
    return static_cast<OutlineColumn>(logicalIndex);
}

std::optional<OutlineColumn> outlineColumnWithID(std::string_view id) noexcept {
    for (const OutlineColumnInfo& info : outlineColumns())
        if (info.id == id) return info.column;
    return std::nullopt;
}

int outlineNameRoom(int columnWidth, int indentation) noexcept {
    // Keeps between 64 and 88 points for the icon and name, taken from the width less five levels:
    // a 150-point column with an indentation of 16 gives 70.
    return std::clamp(columnWidth - 5 * indentation, kOutlineNameRoomLeast, kOutlineNameRoomMost);
}

int outlineNameIndent(int level, int deepest, int indentation, int room) noexcept {
    if (level <= 0) return 0;
    deepest = std::max(deepest, level);
    // Widened to long long before multiplying, so a very deep tree cannot overflow int.
    if (static_cast<long long>(indentation) * deepest <= room) return indentation * level;
    // When the room is no wider than one level, or only one level is deep, the indentation is cut
    // to the room.
    if (room <= indentation || deepest <= 1) return std::clamp(room, 0, indentation * level);
    // In whole points, rounded down: level and level + 1 differ by the step or a point
    // more, and the deepest lands on `room`.
    const long long further = static_cast<long long>(room - indentation) * (level - 1) / (deepest - 1);
    return indentation + static_cast<int>(further);
}

OutlineColumn columnOfSort(const OutlineSort& sort) noexcept {
    switch (sort.key) {
    case OutlineSortKey::size: return OutlineColumn::size;
    case OutlineSortKey::name: return OutlineColumn::name;
    case OutlineSortKey::items: return OutlineColumn::items;
    case OutlineSortKey::modified: return OutlineColumn::modified;
    }
    // Reached only if sort.key holds a value outside the enum's names; the size column is then
    // used.
    return OutlineColumn::size;
}

} // namespace plenwick
