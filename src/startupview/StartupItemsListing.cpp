/*
 * Groups the items by section in allSections order, filters each group by the search, and leaves
 * out sections that end up empty.
 */
#include "startupview/StartupItemsListing.h"

#include "startupview/StartupItemsTexts.h"

namespace plenwick {

StartupItemsListing StartupItemsListing::make(const std::vector<StartupItem>& items, const QString& search) {
    StartupItemsListing listing;
    for (StartupItem::Section section : StartupItem::allSections) {
        std::vector<StartupItem> inSection;
        for (const StartupItem& item : items)
            if (item.section() == section) inSection.push_back(item);
        std::vector<StartupItem> rows = StartupItemsTexts::filtered(inSection, search);
        if (rows.empty()) continue;
        listing.sections.push_back({section, StartupItemsTexts::sectionTitle(section),
                                    StartupItemsTexts::sectionFooter(section), std::move(rows)});
    }
    // noItems shows only when there are no items at all. A search made only of blanks keeps every
    // item, so it never shows noSearchResults.
    if (items.empty()) listing.overlay = Overlay::noItems;
    else if (!search.isEmpty() && listing.sections.empty()) listing.overlay = Overlay::noSearchResults;
    return listing;
}

} // namespace plenwick
