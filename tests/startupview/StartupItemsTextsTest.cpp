/*
 * Checks the text helpers behind the startup items view: the count line, the filter, the sectioned
 * listing with its overlay, the alert and confirmation wording, and the badges, switch tooltips
 * and menu titles of a row. Each test builds StartupItem values by hand through make and compares
 * each result with exact wording, so any change of copy shows up here. The helpers take items and
 * return strings or plain structures, so no widget is created. Only RowBadgesSwitchAndMenus runs
 * checks under asNobody.
 */
#include "startupview/StartupItemRowTexts.h"
#include "startupview/StartupItemsListing.h"
#include "startupview/StartupItemsTexts.h"

#include "common/TestSupport.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace plenwick;
using namespace plenwick::test;

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;
using Section = StartupItemsListing::Section;
using Overlay = StartupItemsListing::Overlay;
using Tone = StartupBadgeContent::Tone;

namespace {

// Builds an item with the given kind, reach and name. When no url is passed, one is made up from
// the name, so "a" gets "/L/a.plist" and every item has a distinct, non-empty url; the "/L/Other"
// filter case below relies on this.
StartupItem make(Kind kind, Reach reach, const std::string& name, const std::string& url = {}) {
    StartupItem item;
    item.kind = kind;
    item.reach = reach;
    item.name = name;
    item.url = url.empty() ? "/L/" + name + ".plist" : url;
    return item;
}

// Collects section titles in listing order, so one assertion checks both which sections exist and
// their order.
std::vector<QString> titles(const StartupItemsListing& listing) {
    std::vector<QString> result;
    for (const Section& section : listing.sections) result.push_back(section.title);
    return result;
}

} // namespace

// With the first argument false, the line is a fixed description with no count. With it true, the
// line counts items in singular or plural wording. The left-behind clause is added for 2 and left
// out for 0.
TEST(StartupItemsTextsTest, CountLineCountsWhatIsOn) {
    EXPECT_EQ(StartupItemsTexts::countLine(false, {}, 0), "Apps and background jobs that start on their own.");
    EXPECT_EQ(StartupItemsTexts::countLine(true, {}, 0), "0 items start on their own");
    EXPECT_EQ(StartupItemsTexts::countLine(true, {make(Kind::serviceUnit, Reach::yours, "a")}, 0),
              "1 item starts on its own");
    // Five copies whose isDisabled is left at the default from make, which the unknown-state badge
    // test below treats as unknown, so all five count as starting.
    std::vector<StartupItem> five(5, make(Kind::serviceUnit, Reach::system, "d"));
    EXPECT_EQ(StartupItemsTexts::countLine(true, five, 2),
              "5 items start on their own · 2 left behind by apps that are gone");
    // An item turned off doesn't start; one whose state is unknown isn't known to be off.
    five[0].isDisabled = true;
    five[1].isDisabled = true;
    five[2].isDisabled = false;
    // Two true, one false and two unset gives 5 − 2 = 3 that start.
    EXPECT_EQ(StartupItemsTexts::countLine(true, five, 0), "3 items start on their own");
    five[2].isDisabled = true;
    five[3].isDisabled = true;
    // With four marked off, only the unset one is left, and the text takes the singular form.
    EXPECT_EQ(StartupItemsTexts::countLine(true, five, 0), "1 item starts on its own");
}

TEST(StartupItemsTextsTest, FilterMatchesNameOrDetailIgnoringCase) {
    StartupItem sync = make(Kind::serviceUnit, Reach::yours, "Sync Pro");
    sync.label = "com.maker.Sync";
    sync.programPath = "/opt/maker/bin/syncd";
    const StartupItem other = make(Kind::serviceUnit, Reach::yours, "Other");
    const std::vector<StartupItem> items{sync, other};
    // A query of only whitespace filters nothing and keeps both items.
    EXPECT_EQ(StartupItemsTexts::filtered(items, " \t ").size(), 2u);
    // Surrounding whitespace is trimmed and case is ignored, so "  sync pro\t" matches "Sync Pro".
    EXPECT_EQ(StartupItemsTexts::filtered(items, "  sync pro\t").size(), 1u);
    EXPECT_EQ(StartupItemsTexts::filtered(items, "SYNCD").size(), 1u);         // the program path
    EXPECT_EQ(StartupItemsTexts::filtered(items, "COM.MAKER").size(), 1u);     // the label
    // Neither name holds a slash, so this matches Other's made-up url "/L/Other.plist".
    EXPECT_EQ(StartupItemsTexts::filtered(items, "/L/Other").size(), 1u);
    EXPECT_TRUE(StartupItemsTexts::filtered(items, "nothing").empty());
}

TEST(StartupItemsTextsTest, ListingSectionsAndPlaceholders) {
    // No items and no filter give no sections and the noItems overlay. This is distinct from
    // noSearchResults, which is shown when a filter hides everything.
    auto listing = StartupItemsListing::make({}, {});
    EXPECT_TRUE(listing.sections.empty());
    EXPECT_EQ(listing.overlay, Overlay::noItems);

    // Sections in order, empty ones left out.
    const std::vector<StartupItem> items{make(Kind::autostartEntry, Reach::yours, "L"), make(Kind::serviceUnit, Reach::system, "D"),
                                         make(Kind::serviceUnit, Reach::yours, "U"), make(Kind::serviceUnit, Reach::everyUser, "S")};
    // The items are passed in a different order from the expected titles: the output is L, U, S, D
    // against the input L, D, U, S. So sections follow a fixed order, not the input order.
    listing = StartupItemsListing::make(items, {});
    EXPECT_EQ(titles(listing),
              (std::vector<QString>{"Open at Login", "Your Services", "For All Users", "System Services"}));
    EXPECT_EQ(listing.sections[1].footer, "Background jobs that run while you're logged in.");
    // Turning one off needs no password; removing one does, and a package's can't be.
    EXPECT_EQ(listing.sections[2].footer,
              "Apps and background jobs that start for every user. Turning one off affects only you. Removing one "
              "needs your password; one that comes with an installed package can’t be removed here.");
    // The single login entry is alone in the first section.
    EXPECT_EQ(listing.sections[0].rows.size(), 1u);

    // A filter matching nothing anywhere.
    listing = StartupItemsListing::make(items, "zzz");
    EXPECT_TRUE(listing.sections.empty());
    EXPECT_EQ(listing.overlay, Overlay::noSearchResults);

    // No text names the other platform's launch system or its settings.
    for (StartupItem::Section section : StartupItem::allSections)
        for (const QString& text : {StartupItemsTexts::sectionTitle(section), StartupItemsTexts::sectionFooter(section)})
            for (const char* word : {"Launch Agent", "Launch Daemon", "Login Items", "System Settings", "System Events"})
                EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
}

TEST(StartupItemsTextsTest, TheAlertSaysWhetherTheChangeWasMade) {
    using Outcome = StartupActionError::Outcome;
    // The message "m" and the empty detail are the same in every case, so only the outcome decides
    // each title here.
    const std::vector<std::pair<Outcome, QString>> titles{{Outcome::failed, "Couldn’t Change Startup Item"},
                                                          {Outcome::turnedOffNotStopped, "Turned Off, but Not Stopped"},
                                                          {Outcome::turnedOnNotStarted, "Turned On, but Not Started"},
                                                          {Outcome::removedNotStopped, "Deleted, but Not Stopped"}};
    for (const auto& [outcome, title] : titles)
        EXPECT_EQ(StartupItemsTexts::errorAlertTitle({outcome, "m", {}}), title);
    // With no detail, the alert text is the message alone.
    EXPECT_EQ(StartupItemsTexts::errorAlertText(StartupActionError::failed("Couldn’t delete “x”.")),
              "Couldn’t delete “x”.");
    // A detail is appended after a blank line, and its own newlines are kept.
    EXPECT_EQ(StartupItemsTexts::errorAlertText(StartupActionError::failed("Sentence.", "tool: words\nmore")),
              "Sentence.\n\ntool: words\nmore");
}

TEST(StartupItemsTextsTest, RemovalConfirmation) {
    // With no item, the title is an empty string rather than a placeholder.
    EXPECT_TRUE(StartupItemsTexts::confirmTitle(std::nullopt).isEmpty());
    StartupItem login = make(Kind::autostartEntry, Reach::yours, "Notes", "/Applications/Notes.app");
    EXPECT_EQ(StartupItemsTexts::confirmTitle(login), "Stop “Notes” opening at login?");
    EXPECT_EQ(StartupItemsTexts::confirmMessage(login),
              "It won't open when you log in any more. The app itself isn't touched.");
    // Login entries get "Remove", while the unit below gets "Delete".
    EXPECT_EQ(StartupItemsTexts::confirmButton(login), "Remove");

    // A system unit with an appURL gets the password clause and the warning that its app may add
    // it back. The definition is named by the last part of its url, backup.service, not by the
    // item name.
    StartupItem daemon = make(Kind::serviceUnit, Reach::system, "Backup", "/etc/systemd/system/backup.service");
    daemon.appURL = "/opt/Backup";
    EXPECT_EQ(StartupItemsTexts::confirmTitle(daemon), "Remove “Backup”?");
    EXPECT_EQ(StartupItemsTexts::confirmMessage(daemon),
              "The job is stopped and its definition (backup.service) is deleted. This needs your password. "
              "Its app may add it back the next time it runs; turning it off is usually safer.");
    EXPECT_EQ(StartupItemsTexts::confirmButton(daemon), "Delete");

    // For a unit of your own whose program is missing, the message drops both later sentences:
    // there is no password clause and no warning about the app adding it back.
    TempFolder dir;
    StartupItem agent = make(Kind::serviceUnit, Reach::yours, "Gone", dir / "gone.service");
    agent.appURL = "/opt/Gone";
    agent.programMissing = true;
    EXPECT_EQ(StartupItemsTexts::confirmMessage(agent), "The job is stopped and its definition (gone.service) is deleted.");
}

TEST(StartupItemsTextsTest, RowBadgesSwitchAndMenus) {
    // An entry that is off and whose program is missing gets the orange "App missing" badge with
    // its tooltip, then a plain Off badge with no tooltip, in that order.
    StartupItem login = make(Kind::autostartEntry, Reach::yours, "Notes", "/home/u/.config/autostart/notes.desktop");
    login.appURL = login.url;
    login.programMissing = true;
    login.isDisabled = true;
    EXPECT_EQ(StartupItemRowTexts::badges(login),
              (std::vector<StartupBadgeContent>{
                  {"App missing", Tone::orange,
                   "What it starts no longer exists — probably left behind by an app you removed."},
                  {"Off", Tone::secondary, {}}}));
    // Even with appURL set to the entry's own url, no app is offered to reveal.
    EXPECT_FALSE(StartupItemRowTexts::offersRevealApp(login));
    EXPECT_EQ(StartupItemRowTexts::removeTitle(login), "Remove from Autostart…");

    // A system unit with isDisabled false, isLoaded true and its program missing gets three badges
    // in order: "Program missing" (not "App missing" as for the entry above), a green Running
    // badge, and a lock badge whose tooltip says changes need the password.
    StartupItem daemon = make(Kind::serviceUnit, Reach::system, "D", "/etc/systemd/system/d.service");
    daemon.label = "d.service";
    daemon.isDisabled = false;
    daemon.programMissing = true;
    daemon.isLoaded = true;
    daemon.appURL = "/Applications/D.app";
    const auto badges = StartupItemRowTexts::badges(daemon);
    ASSERT_EQ(badges.size(), 3u);
    EXPECT_EQ(badges[0].text, "Program missing");
    EXPECT_EQ(badges[1].text, "Running");
    EXPECT_EQ(badges[1].tone, Tone::green);
    EXPECT_EQ(badges[2].tone, Tone::lock);
    EXPECT_EQ(badges[2].toolTip, "Changing it needs your password");
    EXPECT_TRUE(StartupItemRowTexts::offersRevealApp(daemon));
    EXPECT_EQ(StartupItemRowTexts::removeTitle(daemon), "Delete…");
    // An empty refusal goes with a non-empty remove title here; the package file at the end gets
    // the reverse.
    EXPECT_FALSE(StartupItemRowTexts::removalRefusal(daemon));
    EXPECT_EQ(StartupItemRowTexts::switchToolTip(daemon), "Turn off to stop it starting");

    // Once the unit is off, the second badge reads Off, the switch tooltip changes and the icon is
    // drawn at 0.45 opacity.
    daemon.isDisabled = true;
    EXPECT_EQ(StartupItemRowTexts::badges(daemon)[1].text, "Off");
    EXPECT_EQ(StartupItemRowTexts::switchToolTip(daemon), "Turned off — it won't start");
    EXPECT_DOUBLE_EQ(StartupItemRowTexts::iconOpacity(daemon), 0.45);

    // Every user's item: removing it needs the password, turning it off doesn't; a
    // package's own needs none, as it isn't removed here.
    StartupItem shared = make(Kind::autostartEntry, Reach::everyUser, "S", "/etc/xdg/autostart/s.desktop");
    StartupItem packaged = make(Kind::serviceUnit, Reach::everyUser, "P", "/usr/lib/systemd/user/p.service");
    // The checks run inside asNobody and return the first mismatch as a string, so the outer
    // assertion shows what differed; an empty string means every check passed.
    EXPECT_EQ(asNobody([&]() -> std::string {
                  const auto badges = StartupItemRowTexts::badges(shared);
                  if (badges.size() != 1 || badges[0].toolTip != "Removing it needs your password")
                      return "shared: " + std::to_string(badges.size());
                  // The package's every-user unit gets no badge at all: neither a state badge nor
                  // a lock badge.
                  if (!StartupItemRowTexts::badges(packaged).empty()) return "packaged has a badge";
                  return {};
              }),
              "");

    // Unknown states: neither "Off" nor "Running".
    StartupItem unknown = make(Kind::serviceUnit, Reach::yours, "U");
    // With the state fields at their defaults, neither Off nor Running is shown. A unit of your
    // own gets no lock badge either, so the list is empty.
    EXPECT_TRUE(StartupItemRowTexts::badges(unknown).empty());
    // A package's own file says why it can't be removed instead of offering to.
    StartupItem vendor = make(Kind::serviceUnit, Reach::system, "V", "/usr/lib/systemd/system/v.service");
    // For this file under /usr/lib, the remove title is empty and a refusal text is given instead.
    EXPECT_FALSE(StartupItemRowTexts::removeTitle(vendor));
    EXPECT_TRUE(StartupItemRowTexts::removalRefusal(vendor));
}
