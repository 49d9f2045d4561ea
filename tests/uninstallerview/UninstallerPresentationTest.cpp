/*
 * Checks the uninstaller's text and layout helpers, both on their own and against sessions built
 * by the shared session fixture. Some tests call pure helpers such as countPhrase, listHeight or
 * leftoverKindsPhrase directly. The others first reshape the fixture's state: its home folder, the
 * failing and partlyMoved maps, the bundle registry and the running apps. They then build a
 * session with makeSession or searched, drain its queued work with background.runAll, and compare
 * the title, status line, phase area, banners and footer. Any change to that shared state has to
 * come before the session that should see it is built.
 */
#include "uninstallerview/UninstallerPresentation.h"

#include "uninstaller/SessionFixture.h"

#include "platform/ByteCountFormatter.h"

#include <set>
#include <sys/stat.h>

using namespace plenwick;
using namespace plenwick::test;
using namespace plenwick::uninstallerview;
using Mode = UninstallSession::Mode;

namespace {

// Adds no members: the tests below use SessionTest's temporary home, fake services and background
// queue as they stand.
class PresentationTest : public SessionTest {};

} // namespace

// countPhrase uses the singular only for exactly 1, so both 0 and 1234 take "items".
TEST(UninstallerPresentation, CountsTitlesAndHeights) {
    EXPECT_EQ(countPhrase(1), "1 leftover item");
    EXPECT_EQ(countPhrase(2), "2 leftover items");
    EXPECT_EQ(countPhrase(1234), "1234 leftover items");
    EXPECT_EQ(countPhrase(0), "0 leftover items");

    // At 34 points per line plus 20, one heading and one row would be 88, so 140 acts as a floor.
    // Three headings and ten rows would be 462, so 340 acts as a cap. Two and five gives 34 * 7 +
    // 20 = 258, which lies inside both bounds.
    EXPECT_EQ(listHeight(1, 1), 140);
    EXPECT_EQ(listHeight(2, 5), 34 * 7 + 20);
    EXPECT_EQ(listHeight(3, 10), 340);
    // The finished area grows from 70 to 160 when there are problems to list; the view test below
    // sees the same 160 after a failed move.
    EXPECT_EQ(finishedHeight(false), 70);
    EXPECT_EQ(finishedHeight(true), 160);
    EXPECT_EQ(finishedHeadline(true), "Finished with problems");
    // Only the secondary button's wording depends on the mode: the collector offers to take the
    // app alone, and uninstalling offers to cancel.
    EXPECT_EQ(secondaryTitle(Mode::collector), "Just the App");
    EXPECT_EQ(secondaryTitle(Mode::uninstall), "Cancel");
}

// Follows one uninstall session from scanning to its list, then checks the two other modes and a
// home with nothing in it.
TEST_F(PresentationTest, TitlesAndStatusLinesByModeAndPhase) {
    auto uninstall = makeSession(Mode::uninstall);
    EXPECT_EQ(title(*uninstall), "Uninstall “Example App”");
    EXPECT_EQ(statusLine(*uninstall), "Looking for its settings, caches and data…");
    EXPECT_EQ(phaseArea(*uninstall), PhaseArea::progress);
    // Until start runs and the queued search is drained, the session stays in its searching
    // wording and in the progress area.
    uninstall->start();
    background.runAll();
    // The total is formatted once and reused below, because every session searched from this
    // fixture finds the same three items in the same home.
    const std::string total = formatByteCount(uninstall->remnantsSize());
    EXPECT_EQ(statusLine(*uninstall), "The app (" + formatByteCount(uninstall->appSize()) + ") and 3 leftover items (" +
                                          total + ") it left behind: settings, caches and data.");
    EXPECT_EQ(phaseArea(*uninstall), PhaseArea::list);

    // After the Trash, the title speaks of the app as already moved, and the line leaves out the
    // app's own size.
    auto after = searched(Mode::afterTrash);
    EXPECT_EQ(title(*after), "“Example App” was moved to the Trash");
    EXPECT_EQ(statusLine(*after), "It left 3 leftover items (" + total + ") behind: settings, caches and data.");
    auto collector = searched(Mode::collector);
    EXPECT_EQ(title(*collector), "Also remove what “Example App” left behind?");
    // Only the tail is compared here; a later test pins the collector's whole line.
    EXPECT_TRUE(statusLine(*collector).ends_with("3 leftover items (" + total +
                                                 "): settings, caches and data. Ticked items join the app in the collector."));

    // With the whole home removed the search finds nothing. Uninstalling then falls back to the
    // empty area and speaks of the app alone, while the after-Trash and collector modes share one
    // sentence.
    std::filesystem::remove_all(home);
    auto empty = searched(Mode::uninstall);
    EXPECT_EQ(statusLine(*empty), "No leftover files found — only the app itself (" +
                                      formatByteCount(empty->appSize()) + ") will be moved to the Trash.");
    EXPECT_EQ(phaseArea(*empty), PhaseArea::empty);
    EXPECT_EQ(statusLine(*searched(Mode::afterTrash)), "It didn’t leave any files behind.");
    EXPECT_EQ(statusLine(*searched(Mode::collector)), "It didn’t leave any files behind.");
}

// The folder of a menu entry's program is the app as much as its entry: ticked and
// counted in the app's size. A program among others is a leftover, unticked, saying why.
TEST_F(PresentationTest, AMenuEntrysProgramCountsInTheAppsSize) {
    // The program is 1.5 MB, executable and alone in its own folder, and the desktop entry's Exec
    // names it by full path. The app is replaced by an AppInfo of kind desktopEntry whose url is
    // that entry file.
    const std::string ledger = home + "/.local/opt/ledger";
    make(ledger + "/ledger", 1'500'000);
    chmod((ledger + "/ledger").c_str(), 0755);
    const std::string entry = home + "/.local/share/applications/com.example.Ledger.desktop";
    std::filesystem::create_directories(home + "/.local/share/applications");
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Ledger\nExec=" + ledger + "/ledger\n");
    app = AppInfo{};
    app.url = entry;
    app.name = "Ledger";
    app.appID = "com.example.Ledger";
    app.kind = AppKind::desktopEntry;

    // With the program alone in its folder, the single remnant is the folder itself. It is of kind
    // program and ticked from the start. The status line folds its size into the app's and still
    // says that no leftovers were found. selectedSize matches that same sum.
    auto uninstall = searched(Mode::uninstall);
    ASSERT_EQ(uninstall->remnants().size(), 1u);
    const Remnant folder = uninstall->remnants().front();
    EXPECT_EQ(folder.url, ledger);
    EXPECT_EQ(folder.kind, Remnant::Kind::program);
    EXPECT_GE(folder.size, 1'500'000);
    EXPECT_TRUE(uninstall->selected().count(ledger));
    EXPECT_EQ(statusLine(*uninstall), "No leftover files found — only the app itself (" +
                                          formatByteCount(uninstall->appSize() + folder.size) +
                                          ") will be moved to the Trash.");
    EXPECT_EQ(uninstall->selectedSize(), uninstall->appSize() + folder.size);
    // Once the app is in the Trash, the folder is reported as one leftover item, and the kinds
    // phrase calls it its program.
    EXPECT_EQ(statusLine(*searched(Mode::afterTrash)),
              "It left 1 leftover item (" + formatByteCount(folder.size) + ") behind: its program.");

    // A second executable beside the first narrows the remnant to the program file alone. It is
    // left unticked with a reason shown on its row, and uninstall mode now lists it as a leftover
    // next to the app.
    make(ledger + "/other-tool", 10);
    chmod((ledger + "/other-tool").c_str(), 0755);
    auto shared = searched(Mode::uninstall);
    ASSERT_EQ(shared->remnants().size(), 1u);
    const Remnant file = shared->remnants().front();
    EXPECT_EQ(file.url, ledger + "/ledger");
    EXPECT_FALSE(shared->selected().count(file.url));
    EXPECT_EQ(rowDetail(file), "It lies among other programs or files — check that only this app uses it");
    EXPECT_EQ(statusLine(*shared), "The app (" + formatByteCount(shared->appSize()) + ") and 1 leftover item (" +
                                       formatByteCount(file.size) + ") it left behind: its program.");
}

// Each kind found is named once, and the order of the phrase is the helper's own rather than the
// input's. For example, state, cache, cache gives "caches and logs", and icon before settings
// still puts settings first.
TEST(UninstallerPresentation, TheLeftoverOfferNamesOnlyTheKindsFound) {
    using Kind = Remnant::Kind;
    // Each remnant gets a distinct url /x/0, /x/1 and so on, so repeated kinds are separate
    // remnants and only their kinds can shape the phrase.
    const auto of = [](std::initializer_list<Kind> kinds) {
        std::vector<Remnant> remnants;
        for (Kind kind : kinds) remnants.push_back(Remnant{"/x/" + std::to_string(remnants.size()), kind});
        return leftoverKindsPhrase(remnants);
    };
    EXPECT_EQ(of({Kind::cache}), "caches");
    EXPECT_EQ(of({Kind::state, Kind::cache, Kind::cache}), "caches and logs") << "each kind once";
    EXPECT_EQ(of({Kind::data, Kind::cache}), "caches and data");
    EXPECT_EQ(of({Kind::data, Kind::cache, Kind::settings}), "settings, caches and data");
    EXPECT_EQ(of({Kind::icon, Kind::dotEntry, Kind::settings, Kind::desktopEntry}),
              "settings, hidden files, menu entries and icons");
    EXPECT_EQ(of({Kind::startsOnItsOwn, Kind::flatpakData}), "Flatpak data and startup entries");
    EXPECT_EQ(of({Kind::state, Kind::startsOnItsOwn}), "startup entries and logs");
}

// Removing pref() leaves two of the fixture's three items, so settings drops out of every mode's
// phrase. Removing support() as well leaves only the cache and drops data.
TEST_F(PresentationTest, EveryModeSaysOnlyWhatWasFound) {
    // No preferences among the leftovers: no mode speaks of settings.
    std::filesystem::remove_all(pref());
    auto after = searched(Mode::afterTrash);
    ASSERT_EQ(after->remnants().size(), 2u);
    const std::string total = formatByteCount(after->remnantsSize());
    EXPECT_EQ(statusLine(*after), "It left 2 leftover items (" + total + ") behind: caches and data.");
    auto uninstall = searched(Mode::uninstall);
    EXPECT_EQ(statusLine(*uninstall), "The app (" + formatByteCount(uninstall->appSize()) +
                                          ") and 2 leftover items (" + total + ") it left behind: caches and data.");
    EXPECT_EQ(statusLine(*searched(Mode::collector)),
              "Found 2 leftover items (" + total + "): caches and data. Ticked items join the app in the collector.");
    std::filesystem::remove_all(support());
    after = searched(Mode::afterTrash);
    EXPECT_EQ(statusLine(*after), "It left 1 leftover item (" + formatByteCount(after->remnantsSize()) +
                                      ") behind: caches.");
}

// Checks the finished wording: the freed bytes on success, and "Nothing was moved" with or without
// the clause about failures.
TEST_F(PresentationTest, FinishedLines) {
    auto moved = searched(Mode::uninstall);
    moved->moveToTrash();
    background.runAll();
    EXPECT_EQ(statusLine(*moved), "Moved to the Trash — about " + formatByteCount(moved->phase().freed()) +
                                      " will be freed when you empty it.");
    EXPECT_EQ(phaseArea(*moved), PhaseArea::finished);

    // failing maps a path to the error the fake trash step reports for it. With both ticked items
    // failing, nothing moves and the line adds the failure clause.
    failing[pref()] = "no";
    failing[cache()] = "no";
    auto nothing = searched(Mode::afterTrash);
    nothing->moveToTrash();
    background.runAll();
    EXPECT_EQ(statusLine(*nothing), "Nothing was moved. Some items couldn’t be moved.");
    // With nothing ticked there is nothing to fail, so the line stops after its first sentence.
    auto none = searched(Mode::afterTrash);
    none->selectAll(false);
    none->moveToTrash();
    background.runAll();
    EXPECT_EQ(statusLine(*none), "Nothing was moved.");

    // An item that moved but stays partly the administrator's is no item left behind:
    // its note is shown, the line does not say something couldn't be moved.
    failing.clear();
    // partlyMoved makes the fake step report the cache as moved with a note. failures() is still
    // set, yet the line keeps the success wording.
    partlyMoved[cache()] = "Moved to the Trash, but part of it still belongs to the administrator: x";
    auto partly = searched(Mode::afterTrash);
    partly->moveToTrash();
    background.runAll();
    EXPECT_EQ(statusLine(*partly), "Moved to the Trash — about " + formatByteCount(partly->phase().freed()) +
                                       " will be freed when you empty it.");
    EXPECT_TRUE(partly->phase().failures().has_value());
}

// HOME is pointed at the fixture's home so the other copy's path is shortened with ~. The old
// value is restored at the end.
TEST_F(PresentationTest, WarningsOnlyWhileReadyOrWorking) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(dir / "home"));
    const std::string second = dir / "home/Apps/Example App.app", third = dir / "Other/Example App.app";
    makeBundle(second, {{"CFBundleIdentifier", "com.example.app"}});
    makeBundle(third, {{"CFBundleIdentifier", "com.example.app"}});
    // Two bundles share the app's identifier and a process with pid 7 runs the app, so after the
    // search there are two banners: the other copy, with no action, and the running app, with a
    // quit action. There are none while scanning or once finished.
    registry->bundles["com.example.app"] = {second, third};
    running->running["com.example.app"] = {{7, app.url}};

    auto session = makeSession(Mode::uninstall);
    EXPECT_TRUE(banners(*session).empty()); // scanning
    session->start();
    background.runAll();
    const auto shown = banners(*session);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "Another copy is still installed at ~/Apps/Example App.app. It shares these files, so nothing is ticked.");
    EXPECT_FALSE(shown[0].actionTitle);
    EXPECT_EQ(shown[1].text, "Example App is running. Quit it first so it doesn’t recreate its files.");
    EXPECT_EQ(shown[1].actionTitle, "Quit Example App");

    auto after = searched(Mode::afterTrash);
    // The same other copy still yields its banner after the Trash, but only that one.
    ASSERT_EQ(banners(*after).size(), 1u);
    EXPECT_EQ(banners(*after)[0].kind, BannerKind::otherCopy);

    session->selectAll(true);
    session->moveToTrash();
    background.runAll();
    EXPECT_TRUE(banners(*session).empty()); // finished
    qputenv("HOME", home);
}

// Before the search, the footer hides the selection controls and disables the primary button, yet
// its title already counts the app as one item.
TEST_F(PresentationTest, FooterFollowsPhaseModeAndTicks) {
    auto session = makeSession(Mode::uninstall);
    Footer f = footer(*session);
    EXPECT_FALSE(f.showsSelection);
    EXPECT_FALSE(f.primaryEnabled);
    EXPECT_TRUE(f.secondaryEnabled);
    EXPECT_EQ(f.primaryTitle, "Move 1 Item to Trash");

    session->start();
    background.runAll();
    f = footer(*session);
    EXPECT_TRUE(f.showsSelection && f.selectAllEnabled && f.primaryEnabled && f.primaryDestructive);
    EXPECT_FALSE(f.selectAllChecked);
    EXPECT_EQ(f.primaryTitle, "Move 3 Items to Trash"); // two ticked and the app
    EXPECT_EQ(f.selectedSize, formatByteCount(session->selectedSize()));
    // selectAllChecked holds only while every remnant is ticked; unticking pref() clears it.
    session->selectAll(true);
    EXPECT_TRUE(footer(*session).selectAllChecked);
    session->toggle(pref());
    EXPECT_FALSE(footer(*session).selectAllChecked);

    session->moveToTrash();
    background.runAll();
    f = footer(*session);
    EXPECT_TRUE(f.onlyDone);

    // In the collector, the count is of ticked remnants alone (0, not 1 with the app). The button
    // is off at zero and never destructive.
    auto collector = searched(Mode::collector);
    collector->selectAll(false);
    f = footer(*collector);
    EXPECT_EQ(f.primaryTitle, "Add 0 Items to Collector");
    EXPECT_FALSE(f.primaryEnabled);
    EXPECT_FALSE(f.primaryDestructive);
    EXPECT_EQ(f.secondaryTitle, "Just the App");
    collector->toggle(cache());
    EXPECT_EQ(footer(*collector).primaryTitle, "Add 1 Item to Collector");

    // With nothing found, the selection controls stay hidden and the button moves the app alone.
    std::filesystem::remove_all(home);
    auto empty = searched(Mode::uninstall);
    f = footer(*empty);
    EXPECT_FALSE(f.showsSelection);
    EXPECT_EQ(f.primaryTitle, "Move 1 Item to Trash");
    EXPECT_TRUE(f.primaryEnabled);
}

TEST(UninstallerPresentation, SectionsAndRows) {
    // Fields in order are url, kind, confidence, a flag that only b sets, and size.
    const Remnant a{"/L/Caches/a", Remnant::Kind::cache, Remnant::Confidence::certain, false, 1};
    const Remnant b{"/L/Preferences/b.plist", Remnant::Kind::settings, Remnant::Confidence::certain, true, 2};
    const Remnant c{"/L/Caches/c", Remnant::Kind::cache, Remnant::Confidence::possible, false, 3};
    // sections orders kinds by its own rule, putting settings ahead of caches even though b comes
    // second, and keeps the given order within a kind.
    const auto grouped = sections({a, b, c});
    ASSERT_EQ(grouped.size(), 2u);
    EXPECT_EQ(grouped[0].kind, Remnant::Kind::settings);
    EXPECT_EQ(grouped[1].remnants, (std::vector<Remnant>{a, c})); // session order within a kind

    EXPECT_EQ(rowFileName(b), "b.plist");
    // A certain remnant's detail is its parent folder. A possible one with no reason set gets the
    // matched-by-name warning and is marked as a warning.
    EXPECT_EQ(rowDetail(a), "/L/Caches");
    EXPECT_EQ(rowDetail(c), "Matched by name — may belong to something else");
    EXPECT_TRUE(rowDetailIsWarning(c));

    // An unticked row says why, each reason in words of its own.
    using Reason = Remnant::Reason;
    Remnant why = c;
    std::set<std::string> texts;
    for (const auto& [reason, text] : std::vector<std::pair<Reason, std::string>>{
             {Reason::namedLikeApp, "Named like the app — may belong to something else"},
             {Reason::olderThanApp, "Older than the app — may belong to something else"},
             {Reason::ageUnknown, "Its age is unknown — may belong to something else"},
             {Reason::usedByAnotherProgram, "Another program on this computer uses this name"},
             {Reason::everyUser, "Starts for every user — check that only this app uses it"},
             {Reason::mountPoint, "Another disk is mounted here"}}) {
        why.reason = reason;
        EXPECT_EQ(rowDetail(why), text);
        texts.insert(rowDetail(why));
    }
    // The set makes sure all six texts are distinct, not merely each correct.
    EXPECT_EQ(texts.size(), 6u);
}

// Builds a systemd unit under a fake system root whose ExecStart names the app's program. The
// unit's folder is given outsiderMode, and the user's folders are opened up so the search can run
// as nobody.
TEST_F(PresentationTest, AdminLockNeverInCollectorMode) {
    // The system's unit that runs the app's program: found, unticked until chosen.
    make(dir / "sys/etc/systemd/system/example.service", 0);
    writeFile(dir / "sys/etc/systemd/system/example.service", "[Service]\nExecStart=\"" + appPath + "/Contents/MacOS/Example\"\n");
    RemnantSearchRoots roots = *services.searchRoots;
    roots.systemRoot = dir / "sys";
    services.searchRoots = roots;
    chmod(dir.path().c_str(), 0755);
    for (const char* folder : {"home", "home/.config", "home/.cache", "home/.local", "home/.local/share",
                               "home/.local/share/Example", "home/.cache/com.example.app", "Applications"})
        chmod((dir / folder).c_str(), 0777);
    chmod((dir / "sys/etc/systemd/system").c_str(), outsiderMode(0755));
    // asNobody runs the body and returns its string. Each check returns a text describing the
    // expectation that failed, and an empty string means every check held, so the single EXPECT_EQ
    // reports whichever broke first.
    const std::string outcome = asNobody([&]() -> std::string {
        auto uninstall = searched(Mode::uninstall);
        auto collector = searched(Mode::collector);
        if (uninstall->selectionNeedsAdmin()) return "the system unit is never ticked at first";
        uninstall->selectAll(true);
        collector->selectAll(true);
        if (!uninstall->selectionNeedsAdmin()) return "the system unit needs the password";
        if (!footer(*uninstall).showsAdminLock) return "the lock shows when uninstalling";
        if (footer(*collector).showsAdminLock) return "no lock in collector mode";
        return {};
    });
    EXPECT_EQ(outcome, "");
}
