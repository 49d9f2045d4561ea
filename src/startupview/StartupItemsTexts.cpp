/*
 * Holds the Startup Items window's fixed strings and turns items and errors into the texts it
 * shows. Names and paths arrive as bytes and are decoded as UTF-8 by display. filtered trims
 * spaces and tabs from the search, then keeps the items whose name or detail line holds it,
 * ignoring case. countLine counts the items that are not known to be off.
 */
#include "startupview/StartupItemsTexts.h"

#include "base/PathNames.h"
#include "services/Formatters.h"

#include <algorithm>

namespace plenwick {

using Section = StartupItem::Section;

const QString StartupItemsTexts::title = QStringLiteral("Startup Items");
const QString StartupItemsTexts::loadingText = QStringLiteral("Looking for startup items…");
const QString StartupItemsTexts::noItemsTitle = QStringLiteral("No Startup Items");
const QString StartupItemsTexts::noItemsText = QStringLiteral("Nothing starts on its own.");
const QString StartupItemsTexts::refreshButton = QStringLiteral("Refresh");
const QString StartupItemsTexts::refreshHelp = QStringLiteral("Look again");
const QString StartupItemsTexts::filterPrompt = QStringLiteral("Filter");

QString StartupItemsTexts::display(const std::string& bytes) {
    // The explicit length keeps embedded NUL bytes from cutting the text short; invalid UTF-8
    // comes out as replacement characters.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString StartupItemsTexts::errorAlertTitle(const StartupActionError& error) {
    switch (error.outcome) {
    case StartupActionError::Outcome::failed: return QStringLiteral("Couldn’t Change Startup Item");
    case StartupActionError::Outcome::turnedOffNotStopped: return QStringLiteral("Turned Off, but Not Stopped");
    case StartupActionError::Outcome::turnedOnNotStarted: return QStringLiteral("Turned On, but Not Started");
    case StartupActionError::Outcome::removedNotStopped: return QStringLiteral("Deleted, but Not Stopped");
    }
    // Reached only for a value outside the enumerators, which gets an empty title.
    return {};
}

QString StartupItemsTexts::errorAlertText(const StartupActionError& error) {
    QString text = display(error.message);
    // The detail follows a blank line, and only when there is one.
    if (!error.detail.empty()) text += QStringLiteral("\n\n") + display(error.detail);
    return text;
}

QString StartupItemsTexts::sectionTitle(Section section) {
    switch (section) {
    case Section::openAtLogin: return QStringLiteral("Open at Login");
    case Section::yourServices: return QStringLiteral("Your Services");
    case Section::forAllUsers: return QStringLiteral("For All Users");
    case Section::systemServices: return QStringLiteral("System Services");
    }
    return {};
}

QString StartupItemsTexts::sectionFooter(Section section) {
    switch (section) {
    case Section::openAtLogin: return QStringLiteral("Apps that open when you log in.");
    case Section::yourServices: return QStringLiteral("Background jobs that run while you're logged in.");
    case Section::forAllUsers:
        return QStringLiteral("Apps and background jobs that start for every user. Turning one off affects only you. "
                              "Removing one needs your password; one that comes with an installed package "
                              "can’t be removed here.");
    case Section::systemServices:
        return QStringLiteral(
            "System services that run as root, even before login. Changing them needs your password.");
    }
    return {};
}

QString StartupItemsTexts::countLine(bool hasLoaded, const std::vector<StartupItem>& items, int leftoverCount) {
    // Before the first load there is nothing to count, so a general description is shown.
    if (!hasLoaded) return QStringLiteral("Apps and background jobs that start on their own.");
    // Only what is on starts on its own; an item whose state is unknown is not known to be off.
    const auto n = static_cast<qsizetype>(std::count_if(
        items.begin(), items.end(), [](const StartupItem& item) { return !item.isDisabled.value_or(false); }));
    // For example, 3 items with one known to be off give n = 2 and "… start on their own"; only n
    // = 1 takes the singular.
    QString line = QString::fromStdString(decimalCountText(n, "item", "items")) +
                   (n == 1 ? QStringLiteral(" starts on its own") : QStringLiteral(" start on their own"));
    // The leftover part is added only for a count of one or more.
    if (leftoverCount >= 1)
        line += QStringLiteral(" · ") + QString::number(leftoverCount) + QStringLiteral(" left behind by apps that are gone");
    return line;
}

std::vector<StartupItem> StartupItemsTexts::filtered(const std::vector<StartupItem>& items, const QString& search) {
    // Only spaces and tabs are trimmed; a newline or other whitespace stays part of the search.
    qsizetype first = 0, last = search.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(search[first])) ++first;
    while (last > first && blank(search[last - 1])) --last;
    // An empty or all-blank search returns every item unchanged.
    if (first == last) return items;
    // For example, "  ssh\t" becomes "ssh", which is then matched against the name and the detail
    // line.
    const QString text = search.mid(first, last - first);
    std::vector<StartupItem> kept;
    for (const StartupItem& item : items) {
        if (display(item.name).contains(text, Qt::CaseInsensitive) ||
            display(item.detailLine()).contains(text, Qt::CaseInsensitive))
            kept.push_back(item);
    }
    return kept;
}

QString StartupItemsTexts::confirmTitle(const std::optional<StartupItem>& item) {
    // With no item there is nothing to confirm, so the title is empty.
    if (!item) return {};
    const QString name = display(item->name);
    if (item->section() == Section::openAtLogin) return QStringLiteral("Stop “") + name + QStringLiteral("” opening at login?");
    return QStringLiteral("Remove “") + name + QStringLiteral("”?");
}

QString StartupItemsTexts::confirmMessage(const std::optional<StartupItem>& item) {
    if (!item) return {};
    if (item->section() == Section::openAtLogin)
        return QStringLiteral("It won't open when you log in any more. The app itself isn't touched.");
    // The last part of the item's url names the definition file that is deleted.
    QString message = QStringLiteral("The job is stopped and its definition (") + display(lastPathComponent(item->url)) +
                      QStringLiteral(") is deleted.");
    if (item->needsPassword()) message += QStringLiteral(" This needs your password.");
    // The warning is added only when the program still exists and the item has an app recorded.
    if (!item->programMissing && item->appURL)
        message += QStringLiteral(" Its app may add it back the next time it runs; turning it off is usually safer.");
    return message;
}

QString StartupItemsTexts::confirmButton(const StartupItem& item) {
    // Uses the same Open at Login split as confirmTitle, so the button's word matches the
    // question.
    return item.section() == Section::openAtLogin ? QStringLiteral("Remove") : QStringLiteral("Delete");
}

} // namespace plenwick
