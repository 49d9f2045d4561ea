/*
 * Turns an UninstallSession into the strings, flags and sizes the uninstaller window shows,
 * without touching any widget. Most functions branch on the session's mode (collector, uninstall,
 * afterTrash) and its phase (scanning, ready, working, finished). statusLine and banners build
 * English text from the app name, counts and byte sizes. footer gathers everything the button row
 * needs into one struct, and the row helpers give each leftover its name and detail line.
 */
#include "uninstallerview/UninstallerPresentation.h"

#include "platform/ByteCountFormatter.h"
#include "base/PathNames.h"
#include "base/SaturatingSize.h"
#include "base/Utf8.h"
#include "services/Formatters.h"

#include <algorithm>

namespace plenwick::uninstallerview {

const char* const adminLockHelp = "Some items need your administrator password";
const char* const rowLockHelp = "Owned by the system — moving it needs your password";
const char* const revealHelp = "Reveal in File Manager";
const char* const emptyText = "No leftovers found";
const char* const scanningStatus = "Looking for its settings, caches and data…";

namespace {

using Mode = UninstallSession::Mode;
using PhaseKind = UninstallSession::Phase::Kind;

// The folder of a menu entry's program that holds that app alone.
bool isAppsOwnProgram(const Remnant& r) {
    // This is a program folder found with certain confidence; in uninstall mode statusLine counts
    // it as part of the app.
    return r.kind == Remnant::Kind::program && r.confidence == Remnant::Confidence::certain;
}

bool isReadyOrWorking(const UninstallSession& session) {
    const PhaseKind kind = session.phase().kind();
    return kind == PhaseKind::ready || kind == PhaseKind::working;
}

// A kind of leftover in words, in the order the phrase names them: settings, caches
// and support files first, as an app's leftovers are usually told.
struct KindWords {
    Remnant::Kind kind;
    const char* words;
};
// Only kinds listed here appear in leftoverKindsPhrase. The phrase follows this table's order, not
// the order of the remnants.
constexpr KindWords kindWords[] = {
    {Remnant::Kind::settings, "settings"},
    {Remnant::Kind::cache, "caches"},
    {Remnant::Kind::data, "data"},
    {Remnant::Kind::dotEntry, "hidden files"},
    {Remnant::Kind::desktopEntry, "menu entries"},
    {Remnant::Kind::icon, "icons"},
    {Remnant::Kind::flatpakData, "Flatpak data"},
    {Remnant::Kind::startsOnItsOwn, "startup entries"},
    {Remnant::Kind::state, "logs"},
    {Remnant::Kind::program, "its program"},
};

} // namespace

// Example: remnants of kinds cache, settings, cache and state give found = settings, caches, logs,
// and the phrase "settings, caches and logs". One kind gives just its word; none gives an empty
// string.
std::string leftoverKindsPhrase(const std::vector<Remnant>& remnants) {
    std::vector<const char*> found;
    for (const KindWords& k : kindWords)
        if (std::any_of(remnants.begin(), remnants.end(), [&](const Remnant& r) { return r.kind == k.kind; }))
            found.push_back(k.words);
    std::string phrase;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) phrase += i + 1 == found.size() ? " and " : ", ";
        phrase += found[i];
    }
    return phrase;
}

std::string countPhrase(std::size_t n) {
    return decimalCountText(static_cast<std::int64_t>(n), "leftover item", "leftover items");
}

std::string title(const UninstallSession& session) {
    const std::string& name = session.app().name;
    switch (session.mode()) {
    case Mode::collector: return "Also remove what “" + name + "” left behind?";
    case Mode::uninstall: return "Uninstall “" + name + "”";
    case Mode::afterTrash: return "“" + name + "” was moved to the Trash";
    }
    // Reached only for a mode value outside the enumerators.
    return {};
}

std::string statusLine(const UninstallSession& session) {
    const UninstallSession::Phase& phase = session.phase();
    if (phase.kind() == PhaseKind::scanning) return scanningStatus;
    if (phase.kind() == PhaseKind::finished) {
        std::string line = phase.freed() > 0
                               ? "Moved to the Trash — about " + formatByteCount(phase.freed()) +
                                     " will be freed when you empty it."
                               : std::string("Nothing was moved.");
        // This is added in both cases, so a run that moved nothing can read "Nothing was moved.
        // Some items couldn’t be moved."
        if (phase.someStayed()) line += " Some items couldn’t be moved.";
        return line;
    }
    // Uninstalling, the folder of a menu entry's program is the app as much as its
    // entry: it counts in the app's size, not among what the app left behind.
    std::vector<Remnant> leftovers;
    std::int64_t appSize = session.appSize();
    for (const Remnant& r : session.remnants()) {
        // Example: an app of 50 MB with a certain program folder of 200 MB and two caches. The app
        // counts as 250 MB, and only the two caches count as leftovers. In the other modes,
        // program folders stay leftovers.
        if (session.mode() == Mode::uninstall && isAppsOwnProgram(r)) appSize = saturatingAdd(appSize, r.size);
        else leftovers.push_back(r);
    }
    const std::size_t n = leftovers.size();
    std::int64_t leftoversSize = 0;
    for (const Remnant& r : leftovers) leftoversSize = saturatingAdd(leftoversSize, r.size);
    const std::string total = formatByteCount(leftoversSize);
    // With no leftovers, uninstall mode still has the app to move, so it names the app's size. The
    // other modes say nothing was left.
    if (n == 0) {
        if (session.mode() == Mode::uninstall)
            return "No leftover files found — only the app itself (" + formatByteCount(appSize) +
                   ") will be moved to the Trash.";
        return "It didn’t leave any files behind.";
    }
    switch (session.mode()) {
    case Mode::collector:
        return "Found " + countPhrase(n) + " (" + total + "): " + leftoverKindsPhrase(leftovers) +
               ". Ticked items join the app in the collector.";
    case Mode::uninstall:
        return "The app (" + formatByteCount(appSize) + ") and " + countPhrase(n) + " (" + total +
               ") it left behind: " + leftoverKindsPhrase(leftovers) + ".";
    case Mode::afterTrash:
        return "It left " + countPhrase(n) + " (" + total + ") behind: " + leftoverKindsPhrase(leftovers) + ".";
    }
    return {};
}

std::vector<Banner> banners(const UninstallSession& session) {
    std::vector<Banner> shown;
    // The scanning and finished phases show no warnings.
    if (!isReadyOrWorking(session)) return shown;
    if (!session.otherCopies().empty()) {
        // Only the first other copy is named, even when there are several.
        shown.push_back({BannerKind::otherCopy, "exclamationmark.triangle.fill",
                         "Another copy is still installed at " + repairUtf8(abbreviatedPath(session.otherCopies().front())) +
                             ". It shares these files, so nothing is ticked.",
                         std::nullopt});
    }
    // This warning is not shown in afterTrash mode. Its button title is "Quit " plus the app name,
    // and it follows any other-copy warning.
    if (session.isAppRunning() && session.mode() != Mode::afterTrash) {
        const std::string& name = session.app().name;
        shown.push_back({BannerKind::appRunning, "play.circle.fill",
                         name + " is running. Quit it first so it doesn’t recreate its files.", "Quit " + name});
    }
    return shown;
}

PhaseArea phaseArea(const UninstallSession& session) {
    switch (session.phase().kind()) {
    case PhaseKind::scanning: return PhaseArea::progress;
    case PhaseKind::finished: return PhaseArea::finished;
    case PhaseKind::ready:
    case PhaseKind::working: break;
    }
    // Ready and working both show the list, or the empty text when the session has no remnants.
    return session.remnants().empty() ? PhaseArea::empty : PhaseArea::list;
}

std::vector<Section> sections(const std::vector<Remnant>& remnants) {
    std::vector<Section> grouped;
    // Kinds form the outer loop, so sections come out in allKinds order, each pass scanning all
    // remnants. Kinds with no remnants give no section.
    for (Remnant::Kind kind : Remnant::allKinds()) {
        Section section{kind, {}};
        for (const Remnant& r : remnants)
            if (r.kind == kind) section.remnants.push_back(r);
        if (!section.remnants.empty()) grouped.push_back(std::move(section));
    }
    return grouped;
}

int listHeight(std::size_t sectionCount, std::size_t remnantCount) {
    // The height is 34 per row and per section header, plus 20 for the list's top and bottom
    // insets. Rows are capped at 1000 so 34 × rows stays within an int. Example: 1 section with 1
    // row gives 88, raised to 140; 3 sections with 12 rows give 530, cut to 340.
    const int rows = static_cast<int>(std::min<std::size_t>(sectionCount + remnantCount, 1000));
    return std::min(340, std::max(140, 34 * rows + 20));
}

int finishedHeight(bool hasFailures) { return hasFailures ? 160 : 70; }

std::string finishedHeadline(bool hasFailures) { return hasFailures ? "Finished with problems" : "Done"; }

std::size_t primaryCount(const UninstallSession& session) {
    // Example: 3 ticked items in uninstall mode give 4, so the primary reads "Move 4 Items to
    // Trash". In collector mode the same selection gives 3.
    return session.selected().size() + (session.mode() == Mode::uninstall ? 1 : 0);
}

std::string primaryTitle(const UninstallSession& session) {
    const std::size_t n = primaryCount(session);
    const bool collector = session.mode() == Mode::collector;
    const std::string items = decimalCountText(static_cast<std::int64_t>(n), "Item", "Items");
    return collector ? "Add " + items + " to Collector" : "Move " + items + " to Trash";
}

std::string secondaryTitle(Mode mode) {
    switch (mode) {
    case Mode::collector: return "Just the App";
    case Mode::uninstall: return "Cancel";
    case Mode::afterTrash: return "Keep Them";
    }
    return {};
}

Footer footer(const UninstallSession& session) {
    Footer f;
    const PhaseKind kind = session.phase().kind();
    if (kind == PhaseKind::finished) {
        // Every other field keeps its default, since the footer then shows only Done.
        f.onlyDone = true;
        return f;
    }
    const bool ready = kind == PhaseKind::ready;
    f.showsSelection = !session.remnants().empty();
    // This compares counts only. With no remnants it is true, but the selection controls are
    // hidden then.
    f.selectAllChecked = session.selected().size() == session.remnants().size();
    f.selectAllEnabled = ready;
    f.selectedSize = formatByteCount(session.selectedSize());
    // The lock is never shown in collector mode, whose primary adds to the collector instead of
    // moving.
    f.showsAdminLock = session.selectionNeedsAdmin() && session.mode() != Mode::collector;
    f.showsProgress = kind == PhaseKind::working;
    f.secondaryTitle = secondaryTitle(session.mode());
    f.secondaryEnabled = kind != PhaseKind::working;
    f.primaryTitle = primaryTitle(session);
    // In uninstall mode the count is at least 1, so the primary is enabled whenever the phase is
    // ready.
    f.primaryEnabled = ready && primaryCount(session) > 0;
    f.primaryDestructive = session.mode() != Mode::collector;
    return f;
}

std::string rowFileName(const Remnant& remnant) { return repairUtf8(lastPathComponent(remnant.url)); }

const char* reasonText(Remnant::Reason reason) {
    switch (reason) {
    case Remnant::Reason::namedLikeApp: return "Named like the app — may belong to something else";
    case Remnant::Reason::olderThanApp: return "Older than the app — may belong to something else";
    case Remnant::Reason::ageUnknown: return "Its age is unknown — may belong to something else";
    case Remnant::Reason::usedByAnotherProgram: return "Another program on this computer uses this name";
    case Remnant::Reason::everyUser: return "Starts for every user — check that only this app uses it";
    case Remnant::Reason::mountPoint: return "Another disk is mounted here";
    case Remnant::Reason::amongOtherFiles: return "It lies among other programs or files — check that only this app uses it";
    case Remnant::Reason::none: break;
    }
    // Reason::none and any unlisted value fall through to this general text.
    return "Matched by name — may belong to something else";
}

std::string rowDetail(const Remnant& remnant) {
    // Possible matches show their reason; the others show their parent folder, abbreviated.
    if (rowDetailIsWarning(remnant)) return reasonText(remnant.reason);
    return repairUtf8(abbreviatedPath(parentPath(remnant.url)));
}

bool rowDetailIsWarning(const Remnant& remnant) { return remnant.confidence == Remnant::Confidence::possible; }

} // namespace plenwick::uninstallerview
