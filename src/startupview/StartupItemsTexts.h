#pragma once
// The texts of the Startup Items window: section titles and footers, the count line,
// the filter, and the removal confirmation.

#include "startup/StartupActionError.h"
#include "startup/StartupItem.h"

#include <QString>

#include <optional>
#include <vector>

namespace plenwick {

struct StartupItemsTexts {
    static QString sectionTitle(StartupItem::Section section);
    static QString sectionFooter(StartupItem::Section section);
    // Before the first load, the generic sentence; then the count of the items that are
    // on (not known to be off), and how many items were left behind.
    static QString countLine(bool hasLoaded, const std::vector<StartupItem>& items, int leftoverCount);
    // The items whose name, else detail line, contains the filter ignoring case; the
    // filter trimmed of blanks and tabs, an empty one keeping everything.
    static std::vector<StartupItem> filtered(const std::vector<StartupItem>& items, const QString& search);
    static QString confirmTitle(const std::optional<StartupItem>& item);
    static QString confirmMessage(const std::optional<StartupItem>& item);
    static QString confirmButton(const StartupItem& item);
    // The alert of a change: its title says whether the change was made at all; its
    // text is the message, with a tool's own words below it.
    static QString errorAlertTitle(const StartupActionError& error);
    static QString errorAlertText(const StartupActionError& error);
    // Text of an item's field for display (invalid UTF-8 shown as U+FFFD).
    static QString display(const std::string& bytes);

    static const QString title;            // "Startup Items"
    static const QString loadingText;      // "Looking for startup items…"
    static const QString noItemsTitle;     // "No Startup Items"
    static const QString noItemsText;      // "Nothing starts on its own."
    static const QString refreshButton;
    static const QString refreshHelp;
    static const QString filterPrompt;
};

} // namespace plenwick
