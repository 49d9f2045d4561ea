/*
 * Turns an item's state into what its row shows, with no widgets involved: badges, the switch's
 * tooltip, the removal entry or refusal, the app reveal and the icon's opacity. Checks of optional
 * states compare with true, so an unknown state counts as neither off nor running.
 */
#include "startupview/StartupItemRowTexts.h"

namespace plenwick {

using Section = StartupItem::Section;
using Tone = StartupBadgeContent::Tone;

const QString StartupItemRowTexts::switchLabel = QStringLiteral("Enabled");
const QString StartupItemRowTexts::revealInFileManager = QStringLiteral("Reveal in File Manager");
const QString StartupItemRowTexts::revealAppInFileManager = QStringLiteral("Reveal App in File Manager");

std::vector<StartupBadgeContent> StartupItemRowTexts::badges(const StartupItem& item) {
    static const QString missingTip =
        QStringLiteral("What it starts no longer exists — probably left behind by an app you removed.");
    std::vector<StartupBadgeContent> badges;
    // At most one missing badge is added, "App missing" for Open at Login items and "Program
    // missing" elsewhere, and both share a tooltip.
    if (item.programMissing && item.section() == Section::openAtLogin)
        badges.push_back({QStringLiteral("App missing"), Tone::orange, missingTip});
    else if (item.programMissing)
        badges.push_back({QStringLiteral("Program missing"), Tone::orange, missingTip});
    // Off wins over Running. When isDisabled is unknown and isLoaded is true, Running still shows.
    if (item.isDisabled == true) badges.push_back({QStringLiteral("Off"), Tone::secondary, {}});
    else if (item.isLoaded == true) badges.push_back({QStringLiteral("Running"), Tone::green, {}});
    // Only a system service's switch asks for the password; an item every user gets is
    // turned off for the user alone, and only removing it does.
    if (item.needsPassword())
        badges.push_back({{}, Tone::lock,
                          item.reach == StartupItem::Reach::system ? QStringLiteral("Changing it needs your password")
                                                              : QStringLiteral("Removing it needs your password")});
    // The badges keep the order missing, then state, then lock.
    return badges;
}

QString StartupItemRowTexts::switchToolTip(const StartupItem& item) {
    return item.isDisabled == true ? QStringLiteral("Turned off — it won't start")
                                   : QStringLiteral("Turn off to stop it starting");
}

// removeTitle and removalRefusal both rest on item.removalRefusal(), so for any item exactly one
// of them gives a value.
std::optional<QString> StartupItemRowTexts::removeTitle(const StartupItem& item) {
    if (item.removalRefusal()) return std::nullopt;
    if (item.section() == Section::openAtLogin) return QStringLiteral("Remove from Autostart…");
    return QStringLiteral("Delete…");
}

std::optional<QString> StartupItemRowTexts::removalRefusal(const StartupItem& item) {
    const auto refusal = item.removalRefusal();
    if (!refusal) return std::nullopt;
    return QString::fromStdString(*refusal);
}

bool StartupItemRowTexts::offersRevealApp(const StartupItem& item) {
    // An item that is its own app gets only the one Reveal entry.
    return item.appURL && *item.appURL != item.url;
}

double StartupItemRowTexts::iconOpacity(const StartupItem& item) {
    // The icon is dimmed to 0.45 only when the item is known to be off; an unknown state stays at
    // 1.
    return item.isDisabled == true ? 0.45 : 1.0;
}

} // namespace plenwick
