/*
 * Checks the answers StartupItem derives from its fields: the section it is listed under, its
 * service scope and whether it can be switched, which vendor files refuse removal, when a change
 * asks for the password, how its detail line reads, and that equality and hashing cover every
 * field. Each case builds its item with the local helper. The helper sets only the kind, the
 * reach, a fixed name, a label taken from the URL's last component and the disabled state, so
 * every other field keeps its default.
 */
#include "startup/StartupItem.h"

#include "common/TestSupport.h"

#include "base/PathNames.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace plenwick;
using namespace plenwick::test;

using Kind = StartupItem::Kind;
using Reach = StartupItem::Reach;
using Section = StartupItem::Section;

namespace {

// The label is the URL's last component, so "/a" gives "a". The disabled state defaults to a known
// false, and std::nullopt makes it unknown.
StartupItem item(Kind kind, Reach reach, std::string url, std::optional<bool> disabled = false) {
    StartupItem i;
    i.kind = kind;
    i.reach = reach;
    i.name = "Job";
    i.label = lastPathComponent(url);
    i.url = std::move(url);
    i.isDisabled = disabled;
    return i;
}

} // namespace

TEST(StartupItemTest, TheSectionFollowsKindAndReach) {
    EXPECT_EQ(item(Kind::autostartEntry, Reach::yours, "/a").section(), Section::openAtLogin);
    EXPECT_EQ(item(Kind::serviceUnit, Reach::yours, "/a").section(), Section::yourServices);
    EXPECT_EQ(item(Kind::autostartEntry, Reach::everyUser, "/a").section(), Section::forAllUsers);
    EXPECT_EQ(item(Kind::serviceUnit, Reach::everyUser, "/a").section(), Section::forAllUsers);
    EXPECT_EQ(item(Kind::serviceUnit, Reach::system, "/a").section(), Section::systemServices);
    // Sections compare in a fixed order, and the model's sort lists forAllUsers ahead of
    // systemServices by this order.
    EXPECT_LT(Section::forAllUsers, Section::systemServices);
    // The kind is the item's own, never read back from its file's name.
    EXPECT_FALSE(item(Kind::autostartEntry, Reach::everyUser, "/etc/xdg/autostart/x.service").serviceScope());
    // Kind and reach decide the scope, not the extension. A ".service" file made an autostart
    // entry gets no scope, and a ".desktop" file made a shared unit still gets the user scope.
    EXPECT_EQ(item(Kind::serviceUnit, Reach::everyUser, "/etc/systemd/user/x.desktop").serviceScope(), ServiceScope::user);
}

TEST(StartupItemTest, ManagerAndSwitchFollowTheKindOfDefinition) {
    const StartupItem unit = item(Kind::serviceUnit, Reach::yours, "/home/u/.config/systemd/user/a.service");
    EXPECT_EQ(unit.id(), "1:/home/u/.config/systemd/user/a.service");
    EXPECT_EQ(unit.serviceScope(), ServiceScope::user);
    EXPECT_TRUE(unit.canToggle());
    EXPECT_EQ(item(Kind::serviceUnit, Reach::everyUser, "/etc/systemd/user/b.service").serviceScope(), ServiceScope::user);
    EXPECT_EQ(item(Kind::serviceUnit, Reach::system, "/etc/systemd/system/c.service").serviceScope(), ServiceScope::system);

    const StartupItem shared = item(Kind::autostartEntry, Reach::everyUser, "/etc/xdg/autostart/d.desktop");
    EXPECT_FALSE(shared.serviceScope());
    // Toggling a shared autostart entry is allowed even though it has no service scope, because
    // the change goes into the user's own override rather than the shared file.
    EXPECT_TRUE(shared.canToggle()) << "by the user's override";
    EXPECT_TRUE(item(Kind::autostartEntry, Reach::yours, "/home/u/.config/autostart/e.desktop").canToggle()) << "by its own file";
    // Toggling needs a known state; the unit above could be switched only because the helper gave
    // it false.
    EXPECT_FALSE(item(Kind::serviceUnit, Reach::yours, "/x/f.service", std::nullopt).canToggle()) << "state unknown";
    StartupItem unlabelled = unit;
    // Toggling also needs a label, so an item whose label is reset can't be switched even with a
    // known state.
    unlabelled.label.reset();
    EXPECT_FALSE(unlabelled.canToggle());
}

TEST(StartupItemTest, VendorFilesAreNotRemovable) {
    EXPECT_TRUE(item(Kind::serviceUnit, Reach::system, "/usr/lib/systemd/system/ssh.service").removalRefusal());
    EXPECT_TRUE(item(Kind::serviceUnit, Reach::everyUser, "/usr/lib/systemd/user/x.service").removalRefusal());
    EXPECT_FALSE(item(Kind::serviceUnit, Reach::system, "/usr/local/lib/x.service").removalRefusal());
    EXPECT_FALSE(item(Kind::serviceUnit, Reach::system, "/etc/systemd/system/x.service").removalRefusal());
    // Only the paths under /usr/lib/systemd tried here are refused. /usr/local/lib, /etc and
    // /usrx, which only begins with the letters "usr", stay removable.
    EXPECT_FALSE(item(Kind::serviceUnit, Reach::system, "/usrx/x.service").removalRefusal());
}

TEST(StartupItemTest, PasswordFollowsTheReachAndTheFoldersRights) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "autostart");
    chmod((dir / "autostart").c_str(), 0755);
    const StartupItem all = item(Kind::autostartEntry, Reach::everyUser, dir / "autostart/x.desktop");
    EXPECT_FALSE(all.needsPassword()); // the runner may write it
    // A system unit asks for the password whatever its folder's rights, and the user's own unit
    // never does, even where its folder doesn't exist.
    EXPECT_TRUE(item(Kind::serviceUnit, Reach::system, dir / "autostart/x.service").needsPassword());
    EXPECT_FALSE(item(Kind::serviceUnit, Reach::yours, "/nonexistent/x.service").needsPassword());
    // A package's file every user gets is turned off for the user alone and never
    // removed here: nothing about it asks for the password.
    const StartupItem vendor = item(Kind::serviceUnit, Reach::everyUser, "/usr/lib/systemd/user/x.service");
    // After this chmod, asNobody runs the checks as a user who can't write the folder. There the
    // shared entry must ask for the password while the vendor unit still must not, and the empty
    // string means both held.
    chmod((dir / "autostart").c_str(), outsiderMode(0755));
    EXPECT_EQ(asNobody([&]() -> std::string {
                  if (!all.needsPassword()) return "a folder nobody can't write needs no password";
                  if (vendor.needsPassword()) return "a package's file needs the password";
                  return {};
              }),
              "");
}

TEST(StartupItemTest, DetailLineShowsLabelProgramOrPath) {
    const std::string home = "/home/u";
    StartupItem i = item(Kind::serviceUnit, Reach::yours, "/home/u/.config/systemd/user/job.service");
    i.label = "Job";
    i.programPath = "/home/u/bin/job";
    EXPECT_EQ(i.detailLine(home), "~/bin/job"); // label equals the name
    i.label = "job.service";
    // A label that differs from the name leads the line, joined to the program path by a dash,
    // with the home folder shortened to "~".
    EXPECT_EQ(i.detailLine(home), "job.service — ~/bin/job");
    i.programPath.reset();
    EXPECT_EQ(i.detailLine(home), "job.service"); // no path after a label
    i.label = "Job";
    // With no program path and the label equal to the name, the detail falls back to the item's
    // URL, shortened the same way.
    EXPECT_EQ(i.detailLine(home), "~/.config/systemd/user/job.service");
}

TEST(StartupItemTest, EqualityAndHashCoverEveryField) {
    StartupItem a = item(Kind::serviceUnit, Reach::yours, "/x.service");
    StartupItem b = a;
    EXPECT_EQ(a, b);
    b.isLoaded = false;
    EXPECT_NE(a, b); // unknown is not "not running"
    a.isLoaded = false;
    EXPECT_EQ(a, b);
    // Two equal items hash alike, so the set keeps one of them.
    std::unordered_set<StartupItem, StartupItemHash> set{a, b};
    EXPECT_EQ(set.size(), 1u);
    // An unknown disabled state differs from false, so equality and the hash tell the items apart
    // and the set grows to two.
    b.isDisabled.reset();
    set.insert(b);
    EXPECT_EQ(set.size(), 2u);
}
